#pragma once
// Small scans shared by the XML state machines of this folder: the lines of
// a text, and the ends of a declaration and of a comment, CDATA section or
// instruction. Each reads every byte once, and a piece at a time.
#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stemlyx::xmlmarkup {

// The '\n' of a text.
inline std::size_t Lines(const char* d, std::size_t n)
{
    std::size_t lines = 0, i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each lane counting to at most 255.
    const __m128i newline = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16)
            counts = _mm_sub_epi8(counts,
                                  _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), newline));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lines += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < n; ++i)
        lines += d[i] == '\n';
    return lines;
}

// From `i` up to `to`: to the '>' that closes a declaration, outside its
// quoted literals. `quote`: the literal open, carried from piece to piece.
// True with `i` after the '>'; false with `i` at `to`.
inline bool DeclarationEnd(const char* d, std::size_t& i, std::size_t to, char& quote)
{
    for (; i < to; ++i) {
        const char c = d[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            ++i;
            return true;
        }
    }
    return false;
}

// From `i` up to `to`: to the '>' after `needed` of `close` ("-->" and
// "]]>" need two, "?>" one). `run`: how many of `close` stand just before,
// at most two, carried from piece to piece. True with `i` after the '>';
// false with `i` at `to`.
inline bool MarkupEnd(const char* d, std::size_t& i, std::size_t to, char close, unsigned char needed,
                      unsigned char& run)
{
    for (; i < to; ++i) {
        const char c = d[i];
        if (c == '>' && run >= needed) {
            ++i;
            return true;
        }
        run = c == close ? static_cast<unsigned char>(std::min(run + 1, 2)) : 0;
    }
    return false;
}

} // namespace stemlyx::xmlmarkup
