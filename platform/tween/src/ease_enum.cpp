/*
 * Registers each ease under the text EaseName gives, so both use the same spelling.
 */
#include "tween/ease_enum.h"

#include <string>

namespace Tweening {

void DescribeEnum(Engine::EnumBuilder<Ease>& e) {
    e.Name(std::string(kEaseTypeName));
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease ease = static_cast<Ease>(i);
        e.Value(std::string(EaseName(ease)), ease);
    }
}

}  // namespace Tweening
