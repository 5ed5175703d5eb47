#pragma once
// What an object kept by `ClassObjPoolWithoutKey` must offer.

namespace fv {

class IClassObjWithoutKey {
 public:
  virtual ~IClassObjWithoutKey() = default;
  // Resets the object for reuse; called when it goes back into the pool.
  virtual void Recycle() = 0;
  // Releases what the object holds; called before the pool drops it.
  virtual void Clear() = 0;
};

}  // namespace fv
