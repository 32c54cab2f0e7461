// Primitive shapes: a cube, a cylinder or a sphere of unit size that a renderer draws in one
// colour at its object's position and scale, and the collider that comes with a new one.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {
class Runtime;
}

namespace sample {

enum class PrimitiveKind : int {
  Cube = 0,      // edge 1
  Cylinder = 1,  // diameter 1, height 2, upright
  Sphere = 2,    // diameter 1
};

class PrimitiveShape : public engine::Component {
 public:
  PrimitiveKind kind = PrimitiveKind::Cube;
  engine::Color colour;  // of its material; white unless set

  // The shape's size before the object's scale.
  engine::Vec3 Size() const;
};

// A new active root object with the shape and, as its collider, a kinematic body of the same
// size: other bodies (thrown items, loose voxels) bounce off it, and it stays where its owner
// puts it.
engine::Object* CreatePrimitive(engine::Runtime& runtime, PrimitiveKind kind, std::string name);

}  // namespace sample
