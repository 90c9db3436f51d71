// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The transform itself, compiled once for each kind of processor that RunFft serves: each
// build's .cpp includes this file, and the compiler options of that .cpp (-mavx2, say) decide
// the vector instructions. Everything here has internal linkage, so every build keeps its own
// copy. And nothing here calls into the standard library or any other inline function that
// another file also uses: the linker keeps one copy of such a function for the whole program,
// and the copy compiled for AVX2 could then run on a processor without it.
//
// Each build must be compiled with -ffp-contract=off, so that every product is rounded before
// it is added, whatever the processor offers: the bits of every bin are the same in every
// build, and the same as the transform has always given.

#include <complex>

#include "receiver/fft_tables.h"

namespace tarnwick {
namespace {

// One butterfly: b = a - w·b and a = a + w·b. Each product is rounded on its own before the
// sum (the file is built without fused multiply-add), as the transform always did.
inline void Butterfly(float& aRe, float& aIm, float& bRe, float& bIm, float wRe, float wIm) {
  const float tr = wRe * bRe - wIm * bIm;
  const float ti = wRe * bIm + wIm * bRe;
  bRe = aRe - tr;
  bIm = aIm - ti;
  aRe = aRe + tr;
  aIm = aIm + ti;
}

// The h butterflies that join a[0, h) and b[0, h), real and imaginary parts in separate
// arrays so that vector lanes take neighbouring butterflies.
inline void Butterflies(float* __restrict aRe, float* __restrict aIm, float* __restrict bRe,
                        float* __restrict bIm, const float* __restrict wRe,
                        const float* __restrict wIm, int h) {
  for (int m = 0; m < h; ++m) Butterfly(aRe[m], aIm[m], bRe[m], bIm[m], wRe[m], wIm[m]);
}

// Two stages on four values that meet only among themselves: the first joins 0 with 1 and 2
// with 3 (twiddle w1), the second 0 with 2 (w20) and 1 with 3 (w21).
inline void FourPoints(float& r0, float& i0, float& r1, float& i1, float& r2, float& i2, float& r3,
                       float& i3, float w1Re, float w1Im, float w20Re, float w20Im, float w21Re,
                       float w21Im) {
  Butterfly(r0, i0, r1, i1, w1Re, w1Im);
  Butterfly(r2, i2, r3, i3, w1Re, w1Im);
  Butterfly(r0, i0, r2, i2, w20Re, w20Im);
  Butterfly(r1, i1, r3, i3, w21Re, w21Im);
}

// The stages of h and 2h in one pass over quarters p0, p1, p2, p3 of h values each: the very
// butterflies the two stages make one after the other, done while the four values are at hand.
// w1 holds the h twiddles of the first stage, w2 the 2h of the second.
inline void TwoStages(float* __restrict p0Re, float* __restrict p0Im, float* __restrict p1Re,
                      float* __restrict p1Im, float* __restrict p2Re, float* __restrict p2Im,
                      float* __restrict p3Re, float* __restrict p3Im, const float* __restrict w1Re,
                      const float* __restrict w1Im, const float* __restrict w2Re,
                      const float* __restrict w2Im, int h) {
  for (int m = 0; m < h; ++m) {
    float r0 = p0Re[m];
    float i0 = p0Im[m];
    float r1 = p1Re[m];
    float i1 = p1Im[m];
    float r2 = p2Re[m];
    float i2 = p2Im[m];
    float r3 = p3Re[m];
    float i3 = p3Im[m];
    FourPoints(r0, i0, r1, i1, r2, i2, r3, i3, w1Re[m], w1Im[m], w2Re[m], w2Im[m], w2Re[m + h],
               w2Im[m + h]);
    p0Re[m] = r0;
    p0Im[m] = i0;
    p1Re[m] = r1;
    p1Im[m] = i1;
    p2Re[m] = r2;
    p2Im[m] = i2;
    p3Re[m] = r3;
    p3Im[m] = i3;
  }
}

// The last two stages (4h = count), their results put back together as complex values in x.
void LastTwoStages(const float* __restrict re, const float* __restrict im, float* __restrict x,
                   const float* __restrict w1Re, const float* __restrict w1Im,
                   const float* __restrict w2Re, const float* __restrict w2Im, int h) {
  for (int m = 0; m < h; ++m) {
    float r0 = re[m];
    float i0 = im[m];
    float r1 = re[m + h];
    float i1 = im[m + h];
    float r2 = re[m + 2 * h];
    float i2 = im[m + 2 * h];
    float r3 = re[m + 3 * h];
    float i3 = im[m + 3 * h];
    FourPoints(r0, i0, r1, i1, r2, i2, r3, i3, w1Re[m], w1Im[m], w2Re[m], w2Im[m], w2Re[m + h],
               w2Im[m + h]);
    x[2 * m] = r0;
    x[2 * m + 1] = i0;
    x[2 * (m + h)] = r1;
    x[2 * (m + h) + 1] = i1;
    x[2 * (m + 2 * h)] = r2;
    x[2 * (m + 2 * h) + 1] = i2;
    x[2 * (m + 3 * h)] = r3;
    x[2 * (m + 3 * h) + 1] = i3;
  }
}

// Takes the values apart into real and imaginary arrays in bit-reversed order.
void GatherBitReversed(const float* __restrict x, float* __restrict re, float* __restrict im,
                       int count, int shift, const FftTables& tables) {
  for (int n = 0; n < count; ++n) {
    const int from = tables.reversed[n] >> shift;
    re[n] = x[2 * from];
    im[n] = x[2 * from + 1];
  }
}

// The same as GatherBitReversed followed by the stages of h = 1 and h = 2, in one pass: each
// four neighbours after reordering are worked on while they are at hand (count ≥ 4).
void GatherWithFirstTwoStages(const float* __restrict x, float* __restrict re, float* __restrict im,
                              int count, int shift, const FftTables& tables) {
  const int half = count / 2;
  const int quarter = count / 4;
  const float w1Re = tables.twiddleRe[1];
  const float w1Im = tables.twiddleIm[1];
  const float w20Re = tables.twiddleRe[2];
  const float w20Im = tables.twiddleIm[2];
  const float w21Re = tables.twiddleRe[3];
  const float w21Im = tables.twiddleIm[3];
  for (int n = 0; n < count; n += 4) {
    // Neighbours 4i, 4i+1, 4i+2, 4i+3 come from r, r + count/2, r + count/4, r + 3 count/4.
    const int r = tables.reversed[n] >> shift;
    float r0 = x[2 * r];
    float i0 = x[2 * r + 1];
    float r1 = x[2 * (r + half)];
    float i1 = x[2 * (r + half) + 1];
    float r2 = x[2 * (r + quarter)];
    float i2 = x[2 * (r + quarter) + 1];
    float r3 = x[2 * (r + half + quarter)];
    float i3 = x[2 * (r + half + quarter) + 1];
    FourPoints(r0, i0, r1, i1, r2, i2, r3, i3, w1Re, w1Im, w20Re, w20Im, w21Re, w21Im);
    re[n] = r0;
    im[n] = i0;
    re[n + 1] = r1;
    im[n + 1] = i1;
    re[n + 2] = r2;
    im[n + 2] = i2;
    re[n + 3] = r3;
    im[n + 3] = i3;
  }
}

// The transform of `count` complex values in place; any count other than a power of two from
// 2 to kMaxFftLength leaves the data untouched.
// std::complex<float> is laid out as two floats, real first. The values are taken apart into
// real and imaginary arrays (on the stack, nothing from the heap) in bit-reversed order, worked
// on there and put back. Plain float arithmetic keeps every product rounded to single precision
// and avoids the library's slow path for infinities in complex multiplication. Every value
// meets the same butterflies with the same twiddles, stage after stage, as in a loop that
// finishes one stage before the next; only butterflies that share no value are reordered, so
// not one bit of any bin depends on how the passes are grouped.
inline void TransformInPlace(std::complex<float>* data, int count, const FftTables& tables) {
  if (count < 2 || count > kMaxFftLength || (count & (count - 1)) != 0) return;
  int shift = kMaxFftBits;
  while ((1 << (kMaxFftBits - shift)) < count) --shift;
  float* x = reinterpret_cast<float*>(data);
  alignas(32) float re[kMaxFftLength];
  alignas(32) float im[kMaxFftLength];
  int h = 1;
  if (count >= 4) {
    GatherWithFirstTwoStages(x, re, im, count, shift, tables);
    h = 4;
  } else {
    GatherBitReversed(x, re, im, count, shift, tables);
  }

  for (; 4 * h < count; h *= 4) {
    const float* w1Re = tables.twiddleRe + h;
    const float* w1Im = tables.twiddleIm + h;
    const float* w2Re = tables.twiddleRe + 2 * h;
    const float* w2Im = tables.twiddleIm + 2 * h;
    for (int g = 0; g < count; g += 4 * h) {
      float* r = re + g;
      float* i = im + g;
      TwoStages(r, i, r + h, i + h, r + 2 * h, i + 2 * h, r + 3 * h, i + 3 * h, w1Re, w1Im, w2Re,
                w2Im, h);
    }
  }
  if (4 * h == count) {
    LastTwoStages(re, im, x, tables.twiddleRe + h, tables.twiddleIm + h, tables.twiddleRe + 2 * h,
                  tables.twiddleIm + 2 * h, h);
    return;
  }
  for (; h < count; h *= 2) {
    const float* wRe = tables.twiddleRe + h;
    const float* wIm = tables.twiddleIm + h;
    for (int g = 0; g < count; g += 2 * h) {
      Butterflies(re + g, im + g, re + g + h, im + g + h, wRe, wIm, h);
    }
  }
  for (int n = 0; n < count; ++n) {
    x[2 * n] = re[n];
    x[2 * n + 1] = im[n];
  }
}

}  // namespace
}  // namespace tarnwick
