// Shuffling and swapping for lists (std::vector) and fixed arrays (std::array), drawing from the
// engine's shared generator with the range rule [0, n). Each works in place and returns the
// container it was given, except ShuffleCopy, which leaves its input alone. Both shuffle forms
// are Fisher-Yates from the back and make the same draws, so one seed gives one permutation
// whichever form is used; a container of fewer than two elements draws nothing.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace mirabelto::game {

class ListExtensions {
  public:
    template <class T>
    static std::vector<T>& Shuffle(std::vector<T>& list_) {
        int c = int(list_.size());
        while (c > 1) {
            const int k = Random::Range(0, c);
            --c;
            Swap(list_, c, k);
        }
        return list_;
    }

    template <class T, std::size_t N>
    static std::array<T, N>& Shuffle(std::array<T, N>& arr_) {
        shuffleArray(arr_.data(), int(N));
        return arr_;
    }

    template <class T>
    static std::vector<T> ShuffleCopy(const std::vector<T>& list_) {
        std::vector<T> arr(list_.begin(), list_.end());
        shuffleArray(arr.data(), int(arr.size()));
        return arr;
    }

    template <class T, std::size_t N>
    static std::array<T, N> ShuffleCopy(const std::array<T, N>& arr_) {
        std::array<T, N> copy = arr_;
        return Shuffle(copy);
    }

    // i_ and j_ must be indices of the container.
    template <class T, std::size_t N>
    static std::array<T, N>& Swap(std::array<T, N>& arr_, int i_, int j_) {
        assert(i_ >= 0 && j_ >= 0 && std::size_t(i_) < N && std::size_t(j_) < N &&
               "Swap: index out of range");
        std::swap(arr_[std::size_t(i_)], arr_[std::size_t(j_)]);
        return arr_;
    }
    template <class T>
    static std::vector<T>& Swap(std::vector<T>& list_, int i_, int j_) {
        assert(i_ >= 0 && j_ >= 0 && std::size_t(i_) < list_.size() && std::size_t(j_) < list_.size() &&
               "Swap: index out of range");
        using std::swap;  // an element type's own swap, when it has one
        swap(list_[std::size_t(i_)], list_[std::size_t(j_)]);
        return list_;
    }

  private:
    template <class T>
    static void shuffleArray(T* items_, int length_) {
        for (int m = length_ - 1; m >= 1; --m) {
            const int k = Random::Range(0, m + 1);
            std::swap(items_[m], items_[k]);
        }
    }
};

}  // namespace mirabelto::game
