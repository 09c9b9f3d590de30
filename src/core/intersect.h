#pragma once
// Segment tests against boxes and against other segments.

#include "grid.h"

namespace d2 {

// Liang-Barsky clipping of a segment against a box, in single precision.
class LiangBarsky {
 public:
  // Whether the segment from start to start + (dx, dy) enters the box; on
  // true, collision is set to the entry point, otherwise left unchanged.
  // A segment starting strictly inside the box, or of zero length, does not
  // intersect; one starting or ending on the entry edge does.
  static bool CheckIntersect(const Vector& start, int dx, int dy, const AABB& aabb, Vector& collision);
};

class LineSegments {
 public:
  // Whether segments p0-p1 and p2-p3 intersect, ends included; parallel and
  // collinear segments never do.
  static bool CheckIntersect(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3);
};

}  // namespace d2
