// SPDX-License-Identifier: MIT
// The browser backend's pure decisions: frame pacing, the key-tap latch, the base64url
// codec of level links and the place of a dropped file.
#include "platform/web/web_logic.h"

#include <cstring>

namespace web {

// Nothing here keeps state between calls: the caller owns the KeyLatch and the output buffers. Key
// events go through KeyPressed and KeyReleased as they arrive; each frame then reads SampleKeys
// and calls EndSample, in that order. The encoder and decoder work on groups of three bytes and
// four characters, and the decoder refuses text the encoder would not write. DropDestination has
// SplitPath cut the path into components, picks where the part under assets/ begins, and joins the
// result with Append.
bool FrameDue(uint32_t now, uint32_t lastFrameTick, int32_t intervalMs) {
    // Read as signed, as the shell's frame loop does, so a wrapped tick is still later.
    return static_cast<int32_t>(now - lastFrameTick) >= intervalMs;
}

void KeyPressed(KeyLatch& keys, uint32_t bits) {
    keys.held |= bits;
    keys.tapped |= bits;
}

// Leaves tapped alone, so a key that went down and up between two samples still shows in
// SampleKeys.
void KeyReleased(KeyLatch& keys, uint32_t bits) {
    keys.held &= ~bits;
}

uint32_t SampleKeys(const KeyLatch& keys) {
    return keys.held | keys.tapped;
}

// Comes after SampleKeys; clearing first would lose the short taps.
void EndSample(KeyLatch& keys) {
    keys.tapped = 0;
}

// Unlike KeyReleased, this also drops taps that no sample has seen yet.
void ReleaseAll(KeyLatch& keys) {
    keys.held = 0;
    keys.tapped = 0;
}

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int32_t kNotInAlphabet = -1;

int32_t SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return kNotInAlphabet;
}

} // namespace

// A remainder of one byte takes two characters and a remainder of two takes three: 5 bytes give 4
// + 3 = 7.
size_t Base64UrlEncodedLength(size_t n) {
    return n / 3 * 4 + (n % 3 == 0 ? 0 : n % 3 + 1);
}

size_t Base64UrlEncode(const uint8_t* data, size_t n, char* out, size_t outSize) {
    const size_t length = Base64UrlEncodedLength(n);
    // The extra one is for the terminating zero. Empty input also returns 0, but with an empty
    // string written.
    if (length + 1 > outSize) return 0;
    size_t o = 0;
    for (size_t i = 0; i < n; i += 3) {
        const size_t left = n - i;
        uint32_t group = uint32_t{data[i]} << 16;
        if (left > 1) group |= uint32_t{data[i + 1]} << 8;
        if (left > 2) group |= data[i + 2];
        const size_t chars = left >= 3 ? 4 : left + 1;
        for (size_t c = 0; c < chars; ++c) out[o++] = kAlphabet[(group >> (18 - 6 * c)) & 63];
    }
    out[o] = 0;
    return o;
}

bool Base64UrlDecode(const char* text, size_t n, uint8_t* out, size_t outSize, size_t& written) {
    written = 0;
    // A lone last character carries six bits, too few for a byte.
    if (n % 4 == 1) return false;
    // The reverse of the encoded length: 7 characters give 3 + 2 = 5 bytes.
    const size_t bytes = n / 4 * 3 + (n % 4 == 0 ? 0 : n % 4 - 1);
    if (bytes > outSize) return false;
    for (size_t i = 0; i < n; i += 4) {
        const size_t chars = n - i >= 4 ? 4 : n - i;
        uint32_t group = 0;
        for (size_t c = 0; c < chars; ++c) {
            const int32_t v = SextetOf(text[i + c]);
            // Groups before this one are already in out and counted in written, so the output is
            // complete only on true.
            if (v == kNotInAlphabet) return false;
            group |= static_cast<uint32_t>(v) << (18 - 6 * c);
        }
        const size_t got = chars - 1;
        // A short last group carries padding bits, which a canonical encoder leaves zero;
        // anything else is a damaged link rather than a level.
        const uint32_t unused = got == 3 ? 0 : (got == 2 ? 0xFFu : 0xFFFFu);
        // "QQ" gives group 0x410000 and the byte 0x41; "QR" gives 0x411000, whose bit 12 is left
        // over, and is refused.
        if ((group & unused) != 0) return false;
        for (size_t b = 0; b < got; ++b)
            out[written++] = static_cast<uint8_t>(group >> (16 - 8 * b));
    }
    return true;
}

namespace {

constexpr size_t kMaxComponents = 32;

// Points into the caller's path and is not zero-terminated, so the length must go with it.
struct Span {
    const char* text;
    size_t length;
};

// Only s is folded, and only A to Z, so word must be given in lower case.
bool EqualsIgnoringCase(Span s, const char* word) {
    const size_t n = std::strlen(word);
    if (s.length != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s.text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

bool EndsWithIgnoringCase(Span s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.length >= n && EqualsIgnoringCase(Span{s.text + s.length - n, n}, suffix);
}

// Splits at '/'; false for a component the engine's paths cannot hold safely.
bool SplitPath(const char* path, Span (&parts)[kMaxComponents], size_t& count) {
    count = 0;
    const char* p = path;
    for (;;) {
        const char* end = p;
        while (*end != 0 && *end != '/') {
            const auto c = static_cast<unsigned char>(*end);
            if (c < 0x20 || c == 0x7F || c == '\\') return false;
            ++end;
        }
        const Span part{p, static_cast<size_t>(end - p)};
        // A leading '/' (a folder entry's full path) names nothing.
        const bool leading = count == 0 && part.length == 0 && p == path && *end == '/';
        if (!leading) {
            // Doubled and trailing slashes end up here as empty components, so "a//b" and "a/" are
            // refused.
            if (part.length == 0 || EqualsIgnoringCase(part, ".") ||
                EqualsIgnoringCase(part, "..")) {
                return false;
            }
            if (count == kMaxComponents) return false;
            parts[count++] = part;
        }
        if (*end == 0) return true;
        p = end + 1;
    }
}

// Keeps out terminated after each piece; when a piece does not fit, the earlier ones stay in out.
bool Append(char* out, size_t outSize, size_t& at, const char* text, size_t n) {
    if (at + n + 1 > outSize) return false;
    std::memcpy(out + at, text, n);
    at += n;
    out[at] = 0;
    return true;
}

} // namespace

bool DropDestination(const char* droppedPath, char* out, size_t outSize, DropKind& kind) {
    kind = DropKind::Other;
    if (outSize == 0) return false;
    out[0] = 0;
    Span parts[kMaxComponents];
    size_t count = 0;
    if (droppedPath == nullptr || !SplitPath(droppedPath, parts, count) || count == 0) return false;

    // The part that lies under assets/: after a folder named assets, else after the
    // dropped folder (a lone file has none).
    size_t first = count > 1 ? 1 : 0;
    // The last component is the file itself and is not tested. "mylevel/Assets/sounds/door.wav"
    // gives first = 2 and so "assets/sounds/door.wav".
    for (size_t i = 0; i + 1 < count; ++i) {
        if (EqualsIgnoringCase(parts[i], "assets")) {
            first = i + 1;
            break;
        }
    }
    const Span name = parts[count - 1];
    if (EndsWithIgnoringCase(name, ".dat")) kind = DropKind::Level;
    if (EndsWithIgnoringCase(name, ".wav")) kind = DropKind::Sound;
    if (EndsWithIgnoringCase(name, ".bin")) kind = DropKind::TexturePack;

    size_t at = 0;
    if (!Append(out, outSize, at, "assets/", 7)) return false;
    if (first + 1 == count && kind == DropKind::TexturePack) {
        return Append(out, outSize, at, "textures/texturepack.bin", 24);
    }
    // Only a file with no folder left is moved: "mylevel/door.wav" goes to sounds/, while
    // "mylevel/other/door.wav" becomes "assets/other/door.wav".
    if (first + 1 == count && kind == DropKind::Sound && !Append(out, outSize, at, "sounds/", 7)) {
        return false;
    }
    for (size_t i = first; i < count; ++i) {
        if (i > first && !Append(out, outSize, at, "/", 1)) return false;
        if (!Append(out, outSize, at, parts[i].text, parts[i].length)) return false;
    }
    return true;
}

} // namespace web
