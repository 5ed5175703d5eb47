#pragma once
// Root of the framework's plain objects that travel as the sender of an `ACTION_SYSOBJECT`
// callback (a task raising its finish events, an asset group handing over its loaded
// names). A handler that needs the concrete type asks with `dynamic_cast`.

namespace fv {

class SysObject {
 public:
  virtual ~SysObject() = default;

 protected:
  SysObject() = default;
  SysObject(const SysObject&) = default;
  SysObject& operator=(const SysObject&) = default;
};

}  // namespace fv
