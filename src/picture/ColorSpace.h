#pragma once

#include <cstdint>

#include "picture/Bitmap.h"

namespace kestrane {

// A colour in a Lab-like space: lightness and two opponent axes.
struct Lab {
    float L = 0, a = 0, b = 0;
};

inline float SquaredDistance(const Lab& p, const Lab& q) {
    const float dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return dL * dL + da * da + db * db;
}

// sRGB component 0..255 to linear light 0..1.
double SrgbToLinear(uint8_t component);

// A colour in linear light, where the eye adds up neighbouring pixels.
struct Linear {
    float r = 0, g = 0, b = 0;
};
Linear LinearOf(Rgb color);

// A colour's sRGB components scaled to 0..100, the range of the perceptual lightness, so
// that its plain RGB error can be weighed beside the perceptual one.
struct Plain {
    float r = 0, g = 0, b = 0;
};
inline constexpr float PlainScale = 100.0f / 255;
inline Plain PlainOf(Rgb color) {
    return {color.r * PlainScale, color.g * PlainScale, color.b * PlainScale};
}
inline float SquaredDistance(const Plain& p, const Plain& q) {
    const float dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b;
    return dr * dr + dg * dg + db * db;
}

// CIELAB (D65 white) of an sRGB colour, L from 0 to 100; and of a colour in linear light.
Lab CieLabOf(Rgb color);
Lab CieLabOfLinear(double r, double g, double b);

// CIELAB reshaped so that plain distances follow CIEDE2000: lightness stretched by the
// inverse of its weighting function (darks and lights count less than mid-tones), the
// green-red axis widened for greyish colours and chroma compressed as the formula does.
Lab De2000SpaceOf(Rgb color);

// The space every distance of the palette choice and the dithering is measured in, and
// its lightness range (black to white). Dithering mixes colours in linear light, the way
// the eye averages neighbouring pixels, and measures the mix here.
Lab PerceptualOf(Rgb color);
Lab PerceptualOfLinear(double r, double g, double b);
inline constexpr float PerceptualLightnessRange = 100;

// The CIEDE2000 colour difference of two CIELAB colours (1 is about a just noticeable step).
double Ciede2000(const Lab& first, const Lab& second);

}  // namespace kestrane
