// SPDX-License-Identifier: MIT
// Included first in every file of the browser build (build-web.sh's -include): Debian's
// emscripten ships a C++ library older than the compilers of the desktop builds, without
// std::bit_cast. The compiler's builtin does the same, exactly and at compile time.
#pragma once

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
