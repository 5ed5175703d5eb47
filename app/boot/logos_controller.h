#pragma once
// The logo of the first scene: plays the logo's fall animation in the player's language
// once, before the component's first frame ("fall_" + language when the logo's skeleton has
// it, else "fall_en"). `logo` is set by the scene or found at "LoadingCanvas/logos/logo".
//
// Content names it "LogosContorller" (`RegisterComponentType`). Main thread only.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace fv {

class LogosContorller : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> logo;

  static void RegisterComponentType();
  void VisitReferences(platform::ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(logo);
  }

 protected:
  void Start() override;
};

}  // namespace fv
