#pragma once
// Components of many sizes, each filled with a pattern it can check: what the component
// pool's tests make and destroy in turns.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fv::platform::test {

class Patterned : public Component {
 public:
  // True when every byte still holds the pattern written at construction.
  virtual bool Intact() const = 0;
  virtual std::size_t Bytes() const = 0;
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

template <std::size_t N>
class Sized final : public Patterned {
 public:
  explicit Sized(unsigned char seed) : m_Seed(seed) { Fill(); }
  Sized(const Sized& other) : Patterned(other), m_Seed(other.m_Seed) { Fill(); }

  bool Intact() const override {
    for (std::size_t i = 0; i < N; ++i) {
      if (payload[i] != static_cast<unsigned char>(m_Seed + i)) return false;
    }
    return true;
  }
  std::size_t Bytes() const override { return sizeof(*this); }
  std::unique_ptr<Component> Clone() const override { return CloneAs<Sized>(); }

  unsigned char payload[N];

 private:
  void Fill() {
    for (std::size_t i = 0; i < N; ++i) payload[i] = static_cast<unsigned char>(m_Seed + i);
  }
  unsigned char m_Seed;
};

// One entry per size: from below the smallest class to above the largest (1 KiB), where
// components go to the global heap.
struct SizedKind {
  const char* name;
  std::unique_ptr<Patterned> (*make)(unsigned char seed);
};

template <std::size_t N>
std::unique_ptr<Patterned> MakeSized(unsigned char seed) {
  return std::make_unique<Sized<N>>(seed);
}

inline const std::vector<SizedKind>& SizedKinds() {
  static const std::vector<SizedKind> kinds = {
      {"1 byte", &MakeSized<1>},         {"8 bytes", &MakeSized<8>},
      {"17 bytes", &MakeSized<17>},      {"40 bytes", &MakeSized<40>},
      {"120 bytes", &MakeSized<120>},    {"333 bytes", &MakeSized<333>},
      {"900 bytes", &MakeSized<900>},    {"about 1 KiB", &MakeSized<1024 - 128>},
      {"just above 1 KiB", &MakeSized<1024>}, {"4 KiB", &MakeSized<4096>},
  };
  return kinds;
}

// True when no two of `components` share a byte.
inline bool Disjoint(std::vector<const Patterned*> components) {
  std::sort(components.begin(), components.end());
  for (std::size_t i = 1; i < components.size(); ++i) {
    const auto* end = reinterpret_cast<const char*>(components[i - 1]) + components[i - 1]->Bytes();
    if (end > reinterpret_cast<const char*>(components[i])) return false;
  }
  return true;
}

}  // namespace fv::platform::test
