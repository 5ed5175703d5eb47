#pragma once
// The SDK's time-seeded random integers: ranges, weighted picks, list picks and shuffles.
// For game-side variety only: never for anything secret (identifiers and nonces come from
// `SecureRandom`).
//
// Each draw makes a fresh generator from the shared seed and raises the seed by 7, so
// successive draws use seeds s, s + 7, s + 14, ... The seed starts at the current unix
// time in seconds modulo 10,000,000 on the first draw. Thread safe: the seed advances
// atomically, so two draws never share a seed.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace fv::QNSDK::Plugin {

class RandomUtil {
 public:
  // A non-negative value below |max|; a `max` of 0 gives the raw non-negative 31-bit draw.
  static std::int32_t RandomInt(std::int32_t max);

  // A value from 0 up to below `bound`: `RandomInt(bound)` for a bound within 32 bits,
  // else one draw over 62 bits. Throws std::out_of_range for a bound below 1.
  static std::int64_t RandomBelow(std::int64_t bound);

  // `max` when the bounds are equal (nothing is drawn); else a value from `min` up to but
  // not including `max`. A reversed range gives a value in (max, min]. Ranges wider than
  // 32 bits are drawn whole, without overflow.
  static std::int32_t Range(std::int32_t min, std::int32_t max);
  // A value from `min` up to below `max` in steps of 0.00001 (both bounds cut toward zero
  // to that step); `max` when they cut to the same step or either bound is not finite. A
  // reversed range gives a value in (max, min].
  static float Range(float min, float max);

  // Index of a weighted pick among decimal weights joined by ","; -1 for a null or empty
  // text and when no weight is positive. Throws FormatException (qn_comm_util.h) for a
  // piece that is not a 32-bit integer, an empty piece included.
  static int RandomByWeightStr(std::optional<std::string_view> weightStr);

  // A random element. Throws std::out_of_range for an empty list.
  template <typename T>
  static T RandomOneFromList(const std::vector<T>& list) {
    return list[Index(list.size(), "RandomOneFromList")];
  }
  // A random element, removed from `*list`. Throws std::out_of_range for an empty list.
  template <typename T>
  static T RandomOneFromList(std::vector<T>* list) {
    std::size_t at = Index(list->size(), "RandomOneFromList");
    // `Index` keeps `at` in range; saying so here lets the optimizer see it too.
    if (at >= list->size()) throw std::out_of_range("RandomOneFromList: index past the end");
    T picked = std::move((*list)[at]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(at));
    return picked;
  }
  // `count` elements of distinct positions, in the order drawn; the whole list as it is
  // when `count` is at least its length; empty for a count of 0 or less.
  template <typename T>
  static std::vector<T> RandomFromList(const std::vector<T>& list, int count) {
    if (count <= 0) return {};
    if (static_cast<std::size_t>(count) >= list.size()) return list;
    return Draw(list, static_cast<std::size_t>(count));
  }
  // Every element of the list in a random order.
  template <typename T>
  static std::vector<T> RandomList(const std::vector<T>& list) {
    return Draw(list, list.size());
  }

  // The seed of the next draw; -1 before the first. For tests and replays.
  static std::int32_t randomSeed();
  static void set_randomSeed(std::int32_t seed);

 private:
  // A uniform index below `size` (at least 1; else std::out_of_range naming `operation`).
  static std::size_t Index(std::size_t size, const char* operation);

  template <typename T>
  static std::vector<T> Draw(std::vector<T> copy, std::size_t count) {
    std::vector<T> drawn;
    drawn.reserve(count);
    while (drawn.size() < count) drawn.push_back(RandomOneFromList(&copy));
    return drawn;
  }
};

}  // namespace fv::QNSDK::Plugin
