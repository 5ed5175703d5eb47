#pragma once
// Reference fields: the handles a component keeps to scene objects and components, listed
// once per class, so that `SceneObject::Instantiate` can point a copy's handles at the copy.
//
// A component lists them by overriding `Component::VisitReferences`, base class first:
//
//   class ListItem : public platform::Component {
//    public:
//     platform::Ref<platform::Text> label;                 // a child's label
//     platform::Ref<platform::SceneObject> highlight;
//     std::vector<platform::Ref<platform::Image>> stars;
//
//     std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ListItem>(); }
//     void VisitReferences(platform::ReferenceVisitor& fields) override {
//       Component::VisitReferences(fields);  // the base class's fields (its own list, if any)
//       fields(label, highlight, stars);
//     }
//   };
//
// A field is a `Ref<T>`, a container of them (`std::vector`, `std::array`, nested), or a record
// with its own `void VisitReferences(ReferenceVisitor&)` (or a container of such records) for
// entries that hold several handles. The handle types must be complete where the override
// is defined. Asset handles need not be listed: an asset is never part of a copied
// hierarchy. Handles a component finds again itself in `Awake` are listed too.
//
// The rule on copy: once the whole copy is built, before any of its components wakes, each
// listed handle that names an object inside the copied hierarchy (the copied object itself,
// its children at any depth, their transforms and components) is pointed at that object's
// counterpart in the copy. Handles to anything outside it, empty handles and handles to
// objects already destroyed are left as they are (so the last read null). A handle whose
// target has no counterpart of the handle's type (a component that cannot be copied) is
// emptied, so a copy never reaches into its original.
//
// A component that content points at objects by path (docs/content-format.md) keeps the
// path and resolves it in `Awake` only while the handle is unset: a copy of a woken one then
// arrives with its handle already pointing into the copy, and a copy of one that never
// woke resolves the path in its own hierarchy.

#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/core/object.h"

namespace fv::platform {

class ReferenceVisitor;

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
concept ReferenceRecord = requires(T& record, ReferenceVisitor& visitor) {
  record.VisitReferences(visitor);
};

// Any container; <ranges> would cost every component's translation unit.
template <class T>
concept Iterable = requires(T& range) {
  std::begin(range);
  std::end(range);
};

template <class T>
constexpr bool IsReferenceRange() {
  if constexpr (Iterable<T>) {
    using Element = std::remove_cvref_t<decltype(*std::begin(std::declval<T&>()))>;
    return IsRef<Element>::value || ReferenceRecord<Element> || IsReferenceRange<Element>();
  } else {
    return false;
  }
}

template <class T>
concept ReferenceRange = !ReferenceRecord<T> && IsReferenceRange<T>();
}  // namespace detail

// Walks the fields a component (or record) lists. Subclasses decide what a handle names.
class ReferenceVisitor {
 public:
  template <class... Fields>
  void operator()(Fields&... fields) {
    (Field(fields), ...);
  }

 protected:
  ReferenceVisitor() = default;
  ReferenceVisitor(const ReferenceVisitor&) = default;
  ReferenceVisitor& operator=(const ReferenceVisitor&) = default;
  ~ReferenceVisitor() = default;

  // Called for each listed handle that names a live object: returns the object the handle
  // names from now on (`&object` leaves it, null empties it). A target that is not of the
  // handle's type empties the handle.
  virtual Object* Visit(Object& object) = 0;

 private:
  template <class T>
  void Field(Ref<T>& ref) {
    T* current = ref.Get();
    if (!current) return;
    Object* now = Visit(*static_cast<Object*>(current));
    if (now != static_cast<Object*>(current)) ref = Ref<T>(dynamic_cast<T*>(now));
  }

  template <detail::ReferenceRecord R>
  void Field(R& record) {
    record.VisitReferences(*this);
  }

  template <detail::ReferenceRange R>
  void Field(R& range) {
    for (auto& element : range) Field(element);
  }

  // Anything else (the constrained overloads above win when they match).
  template <class F>
  void Field(F&) {
    static_assert(sizeof(F) == 0, "a reference field is a Ref<T>, a container of them or a record");
  }
};

}  // namespace fv::platform
