#pragma once
// SplineComputer: a path made of control points, evaluated in world space at a percent in [0, 1].
//
// Percent is the curve parameter: control point i sits at GetPointPercent(i) = i / segmentCount, and each
// segment spans the same percent range whatever its length. An arc-length table built at each rebuild maps
// percents to world distances for Travel, CalculateLength and the followers, so motion by distance is even.
//
// Points are authored in the computer's space: Local (the default) follows the object's transform, World
// ignores it. The computer rebuilds lazily: point edits mark it stale and the next query rebuilds; in Local
// space a query also notices a moved, turned or scaled transform and rebuilds. Rebuild() forces it now.
//
// Everything runs on the main loop; queries are not thread safe (they may rebuild the tables).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace Splines {

class Node;

/// How the curve runs through the control points.
enum class SplineType {
    CatmullRom,  ///< smooth, through every point (default)
    Linear,      ///< straight segments between points
    BSpline,     ///< smooth, approximating: through the end points of an open path only
};

/// The space control points are authored in.
enum class SplineSpace {
    Local,  ///< relative to the computer's transform (default)
    World,  ///< world coordinates; the transform is ignored
};

/// How the up vector (normal) of the path is found.
enum class NormalMode {
    Authored,            ///< the points' normals, interpolated and kept at right angles to the path (default)
    RotationMinimizing,  ///< the first point's normal carried along without twist (loops, corkscrews)
};

/// Travel direction along a path.
enum class Direction { Forward, Backward };

// Authored names of the members ("CatmullRom", "Local", ...).
void DescribeEnum(Engine::EnumBuilder<SplineType>& e);
void DescribeEnum(Engine::EnumBuilder<SplineSpace>& e);
void DescribeEnum(Engine::EnumBuilder<NormalMode>& e);
void DescribeEnum(Engine::EnumBuilder<Direction>& e);

/// One authored control point.
struct SplinePoint {
    Engine::Vector3 position;
    Engine::Vector3 normal{0.0f, 1.0f, 0.0f};  ///< up hint; need not be unit length or at right angles
    float size = 1.0f;
    Engine::Color color = Engine::Color::white;

    SplinePoint() = default;
    explicit SplinePoint(Engine::Vector3 p) : position(p) {}
    SplinePoint(Engine::Vector3 p, Engine::Vector3 n, float s = 1.0f, Engine::Color c = Engine::Color::white)
        : position(p), normal(n), size(s), color(c) {}

    /// Authored as {"position", "normal", "size", "color"}.
    static void Describe(Engine::TypeBuilder<SplinePoint>& t);
};

/// The path at one percent, in world space. forward, up and right are unit length and at right angles
/// (left-handed: right = up x forward). The position lies on the curve; the frame is blended between the
/// arc-length table's neighbouring frames (exact at table samples, within a fraction of a degree between).
struct SplineSample {
    Engine::Vector3 position;
    Engine::Vector3 forward{0.0f, 0.0f, 1.0f};
    Engine::Vector3 up{0.0f, 1.0f, 0.0f};
    Engine::Vector3 right{1.0f, 0.0f, 0.0f};
    float size = 1.0f;
    Engine::Color color = Engine::Color::white;
    double percent = 0.0;
    /// Rotation whose forward is the path direction and whose up is the path normal.
    Engine::Quaternion rotation;
};

/// A node attached to one control point of this path (see Node).
struct NodeLink {
    int pointIndex = 0;
    Engine::Ref<Node> node;
    double percent = 0.0;  ///< the point's percent, kept current by the path
};

class SplineComputer : public Engine::Component {
public:
    static constexpr int kDefaultSampleRate = 10;
    static constexpr int kMaxSampleRate = 1000;
    /// Upper bound on the arc-length table (points x sample rate); larger rates are lowered to fit.
    static constexpr int kMaxSamples = 1 << 18;

    SplineComputer();
    ~SplineComputer() override;

    // --- authored data (edits mark the path stale; callback-safe) ---

    /// Control points in the computer's space.
    const std::vector<SplinePoint>& points() const { return points_; }
    int pointCount() const { return static_cast<int>(points_.size()); }
    /// Replaces every point (in the computer's space). Nodes on indexes that no longer exist are ignored.
    /// Non-finite positions, normals or sizes are replaced (origin, up, 1) with an error line.
    void SetPoints(std::vector<SplinePoint> points);
    /// A point in the computer's space (World: converted through the transform); a default point (error
    /// logged) when the index is out of range.
    SplinePoint GetPoint(int index, SplineSpace space = SplineSpace::World) const;
    /// Sets one point given in `space`; out-of-range indexes are refused (error logged).
    void SetPoint(int index, const SplinePoint& point, SplineSpace space = SplineSpace::World);
    /// Moves one point given in `space`; out-of-range indexes are refused (error logged).
    void SetPointPosition(int index, Engine::Vector3 position, SplineSpace space = SplineSpace::World);

    SplineType type() const { return type_; }
    void SetType(SplineType type);
    /// A closed path joins its last point back to the first (needs 3 points; fewer are run as open).
    bool isClosed() const { return closed_; }
    void SetClosed(bool closed);
    /// Table samples per segment, 1..kMaxSampleRate (others are clamped, warning logged).
    int sampleRate() const { return sampleRate_; }
    void SetSampleRate(int rate);
    SplineSpace space() const { return space_; }
    /// Changes how points are read; the stored values stay as they are.
    void SetSpace(SplineSpace space);
    NormalMode normalMode() const { return normalMode_; }
    void SetNormalMode(NormalMode mode);

    /// Rebuilds the tables now (also raises onRebuild). Callback-safe.
    void Rebuild();
    /// Raised after every rebuild (lazy ones included). Handlers may query the path; edits they make
    /// take effect at the next query.
    Engine::Event<>& onRebuild() { return onRebuild_; }
    /// Counts rebuilds; a changed value means the geometry may have changed.
    std::uint64_t revision() const;
    /// The revision a query made now would use without rebuilding first, or 0 when it would rebuild (stale
    /// or moved). Never rebuilds: for caches of query answers, which must not add rebuilds of their own.
    std::uint64_t freshRevision() const;

    // --- geometry (world space) ---

    /// Segments between points: n - 1 open, n closed (0 with fewer than 2 points).
    int segmentCount() const;
    /// Whether the path is run as closed (closed flag and at least 3 points).
    bool runsClosed() const { return closed_ && points_.size() >= 3; }
    /// The path at a percent: clamped to [0, 1] on an open path, wrapped on a closed one; non-finite reads
    /// as 0. Without points: the transform's position and axes.
    SplineSample Evaluate(double percent) const;
    void Evaluate(double percent, SplineSample& out) const;
    Engine::Vector3 EvaluatePosition(double percent) const;
    /// Unit tangent at a percent.
    Engine::Vector3 EvaluateDirection(double percent) const;
    /// World length between two percents (order does not matter; no wrapping). Non-finite reads as 0.
    float CalculateLength(double from = 0.0, double to = 1.0) const;
    /// The percent `distance` world units from `fromPercent` along the path in `direction` (a negative
    /// distance goes the other way). Open paths stop at the ends; closed paths wrap round.
    /// A non-finite distance is refused (error logged) and gives fromPercent.
    double Travel(double fromPercent, float distance, Direction direction = Direction::Forward) const;
    /// Percent of a control point; 0 (error logged) when the index is out of range.
    double GetPointPercent(int pointIndex) const;
    /// Percent of the path point nearest to worldPoint, searched within [from, to] over the whole range.
    double Project(Engine::Vector3 worldPoint, double from = 0.0, double to = 1.0) const;
    /// Project's answer found by testing every sample interval of the range (Project passes over stretches
    /// that cannot hold it): slower, for checking Project against.
    double ProjectExhaustive(Engine::Vector3 worldPoint, double from = 0.0, double to = 1.0) const;
    /// Same, searching outwards from nearPercent only as far as the distance keeps falling: cheap, and it
    /// stays on the stretch it was on when another stretch passes close by.
    double ProjectNear(Engine::Vector3 worldPoint, double nearPercent, double from = 0.0, double to = 1.0) const;
    /// Percent clamped into [clipFrom, clipTo] (bounds put in order and into [0, 1]; a non-finite percent or
    /// clipFrom reads as 0, a non-finite clipTo as 1).
    static double ClipPercent(double percent, double clipFrom, double clipTo);

    // --- distance table (world units; no wrapping) ---

    /// World distance from the start to a percent.
    double DistanceAt(double percent) const;
    /// Percent at a world distance from the start (clamped to the path).
    double PercentAtDistance(double distance) const;
    /// Full length in world units.
    float length() const { return CalculateLength(0.0, 1.0); }

    // --- nodes ---

    /// The node on a control point, or nullptr.
    Node* GetNode(int pointIndex) const;
    /// Nodes by point index, ascending (dead nodes already dropped; indexes may be out of range after a
    /// point edit: those are ignored everywhere).
    const std::vector<NodeLink>& nodeLinks() const;

    /// Authored fields: points, type, closed, sampleRate, space, normalMode (set through the setters).
    static void Describe(Engine::TypeBuilder<SplineComputer>& t);

    void Awake() override;
    /// Notices a moved transform once per frame, so positioners follow a moved path without a query.
    void Update() override;
    void OnDestroy() override;

private:
    friend class Node;
    friend class SplineAttachment;
    friend class SplineFollower;

    struct Sample {
        Engine::Vector3 position;
        Engine::Vector3 tangent;
        Engine::Vector3 normal;
        float size = 1.0f;
        Engine::Color color;
        int segment = 0;                // curve segment and parameter of this sample
        float t = 0.0f;
        Engine::Quaternion rotation;    // frame leaving this sample
        Engine::Quaternion rotationIn;  // frame arriving at it (differs at corners of linear paths)
    };

    // Node bookkeeping (Node keeps the authoritative connection list).
    bool LinkNode(Node* node, int pointIndex);
    void UnlinkNode(const Node* node, int pointIndex);
    void PruneLinks() const;
    void SyncLinkPercents() const;

    void MarkStale() { stale_ = true; }
    /// Replaces non-finite parts of an incoming point; false (error logged) when it had any.
    bool Sanitize(SplinePoint& p, int index) const;
    /// Rebuilds when stale or when the transform moved (Local space).
    void EnsureFresh() const;
    void BuildTables() const;
    bool TransformChanged() const;

    // Work on fresh tables.
    int SegmentsRun() const;
    Engine::Vector3 ControlPoint(int k) const;
    struct Cubic {
        Engine::Vector3 a, b, c, d;  // a + b t + c t^2 + d t^3
    };
    void BuildCubics(int segments) const;
    void Basis(int segment, float t, Engine::Vector3& position, Engine::Vector3& derivative) const;
    Engine::Vector3 BasisPosition(int segment, float t) const;
    void SegmentOf(double percent, int& segment, float& t) const;
    double WrapOrClamp(double percent) const;
    void EvaluateFresh(double percent, SplineSample& out) const;
    Engine::Vector3 PositionFresh(double percent) const;
    double DistanceFresh(double percent) const;
    static constexpr std::size_t kNoInterval = static_cast<std::size_t>(-1);
    double PercentFresh(double distance) const;
    /// Same, also giving the table interval and the fraction within it (for EvaluateInterval). interval
    /// comes in as a hint (kNoInterval for none): near it the search is a short walk.
    double PercentFresh(double distance, std::size_t& interval, float& within) const;
    /// The path within table interval k at fraction f (percent is reported as given).
    void EvaluateInterval(std::size_t k, float f, double percent, SplineSample& out) const;
    double RefineProjection(Engine::Vector3 point, double percent, double from, double to) const;
    /// The nearest point over sample intervals firstSeg..lastSeg: the first interval of least distance and
    /// its percent (-1 when none). NearestOnSamplesScan tests every interval; NearestOnSamples gives the same
    /// answer, starting where the last search ended and passing over boxes of intervals that cannot hold it.
    double NearestOnSamples(Engine::Vector3 point, long firstSeg, long lastSeg, bool wrap, long& bestInterval) const;
    double NearestOnSamplesScan(Engine::Vector3 point, long firstSeg, long lastSeg, bool wrap, long& bestInterval) const;
    double ProjectOnSamples(Engine::Vector3 worldPoint, double from, double to, bool everyInterval) const;
    void BuildSearchBoxes() const;
    void FallbackSample(SplineSample& out) const;

    std::vector<SplinePoint> points_;
    SplineType type_ = SplineType::CatmullRom;
    SplineSpace space_ = SplineSpace::Local;
    NormalMode normalMode_ = NormalMode::Authored;
    int sampleRate_ = kDefaultSampleRate;
    bool closed_ = false;

    // Built tables (mutable: queries rebuild lazily).
    mutable bool stale_ = true;
    mutable bool building_ = false;
    mutable std::uint64_t revision_ = 0;
    mutable Engine::Matrix4x4 builtMatrix_ = Engine::Matrix4x4::identity;
    mutable std::vector<Engine::Vector3> worldPoints_;
    mutable std::vector<Engine::Vector3> extended_;  // control points -1..n+1 for the basis
    mutable std::vector<Cubic> cubics_;              // one per segment
    mutable std::vector<Sample> samples_;
    mutable std::vector<double> distances_;  // cumulative, one per sample
    mutable std::vector<double> inverseSpans_;  // 1 / interval length (0 for empty intervals)
    // Bounds of runs of sample intervals at three sizes (leaves, boxes of leaves, groups of boxes; the last
    // of each may be shorter), widened a little; a nearest-point search skips those whose bound is beyond
    // the best distance so far.
    struct SearchBox {
        double lo[3], hi[3];  // x, y, z; infinite for a box that must never be skipped
    };
    mutable std::vector<SearchBox> searchLeaves_;
    mutable std::vector<SearchBox> searchBoxes_;
    mutable std::vector<SearchBox> searchGroups_;
    mutable long searchHint_ = -1;  // interval of the last nearest point (where a search starts)
    mutable int rate_ = kDefaultSampleRate;   // sample rate the tables were built with
    mutable float invRate_ = 1.0f / kDefaultSampleRate;
    mutable std::vector<NodeLink> links_;
    mutable std::vector<double> linkPercents_;  // links_[i].percent, packed for the per-frame scan
    mutable Engine::Event<> onRebuild_;
};

}  // namespace Splines

HX_REGISTER(Splines::SplineType);
HX_REGISTER(Splines::SplineSpace);
HX_REGISTER(Splines::NormalMode);
HX_REGISTER(Splines::Direction);
HX_REGISTER(Splines::SplinePoint);
HX_REGISTER(Splines::SplineComputer);
