/*
 * Creates a primitive as one object whose collider follows from the same kind as its drawn shape,
 * so the two agree in size.
 */
#include "sample/primitive_shape.h"

#include "platform/engine/runtime.h"
#include "platform/voxel/rigid_body.h"

namespace sample {

engine::Vec3 PrimitiveShape::Size() const {
  return kind == PrimitiveKind::Cylinder ? engine::Vec3{1, 2, 1} : engine::Vec3::One();
}

engine::Object* CreatePrimitive(engine::Runtime& runtime, PrimitiveKind kind, std::string name) {
  engine::Object* o = runtime.CreateObject(std::move(name));
  PrimitiveShape* shape = o->Add<PrimitiveShape>();
  shape->kind = kind;
  voxel::RigidBody* body = o->Add<voxel::RigidBody>();
  body->isKinematic = true;
  body->useGravity = false;
  if (kind == PrimitiveKind::Sphere) {
    body->shape = voxel::BodyShape::Sphere;
    // Half the sphere's unit diameter.
    body->radius = 0.5f;
  } else {
    body->shape = voxel::BodyShape::Box;  // a cylinder collides as its bounding box
    // Size() reads the kind set above: a cylinder gives (1, 2, 1), while the default kind would
    // give (1, 1, 1).
    body->size = shape->Size();
  }
  return o;
}

}  // namespace sample
