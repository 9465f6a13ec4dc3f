#include "picture/ColorSpace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kestrane {

namespace {

const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double LabF(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}
double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Lightness L' with dL'/dL = 1 / SL(L), SL being CIEDE2000's lightness weighting, tabulated
// in steps of 0.1 and integrated by the trapezoid rule.
const std::array<float, 1002>& LightnessTable() {
    static const std::array<float, 1002> table = [] {
        auto weight = [](double L) {
            const double d = (L - 50) * (L - 50);
            return 1 / (1 + 0.015 * d / std::sqrt(20 + d));
        };
        std::array<float, 1002> t{};
        double sum = 0;
        for (int i = 1; i < 1002; ++i) {
            sum += 0.05 * (weight((i - 1) / 10.0) + weight(i / 10.0));
            t[i] = static_cast<float>(sum);
        }
        return t;
    }();
    return table;
}

// CIELAB reshaped for CIEDE2000 (see De2000SpaceOf).
Lab De2000Shape(const Lab& lab) {
    const auto& lightness = LightnessTable();
    const double l = std::clamp(static_cast<double>(lab.L), 0.0, 100.0) * 10;
    const int i = std::min(static_cast<int>(l), 999);
    const double L = lightness[i] + (l - i) * (lightness[i + 1] - lightness[i]);
    const double chroma2 = static_cast<double>(lab.a) * lab.a + static_cast<double>(lab.b) * lab.b;
    const double c7 = chroma2 * chroma2 * chroma2 * std::sqrt(chroma2);
    constexpr double pow25to7 = 6103515625.0;
    const double a = lab.a * (1 + 0.5 * (1 - std::sqrt(c7 / (c7 + pow25to7))));
    const double c = std::sqrt(a * a + static_cast<double>(lab.b) * lab.b);
    const double scale = c > 0 ? std::log1p(0.045 * c) / 0.045 / c : 0;
    return {static_cast<float>(L), static_cast<float>(a * scale), static_cast<float>(lab.b * scale)};
}

}  // namespace

Linear LinearOf(Rgb color) {
    return {static_cast<float>(SrgbToLinear(color.r)), static_cast<float>(SrgbToLinear(color.g)),
            static_cast<float>(SrgbToLinear(color.b))};
}

double SrgbToLinear(uint8_t component) {
    return LinearTable()[component];
}

Lab CieLabOfLinear(double r, double g, double b) {
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return {static_cast<float>(116 * fy - 16), static_cast<float>(500 * (fx - fy)),
            static_cast<float>(200 * (fy - fz))};
}

Lab CieLabOf(Rgb color) {
    return CieLabOfLinear(SrgbToLinear(color.r), SrgbToLinear(color.g), SrgbToLinear(color.b));
}

Lab De2000SpaceOf(Rgb color) {
    return De2000Shape(CieLabOf(color));
}

Lab PerceptualOf(Rgb color) {
    return De2000SpaceOf(color);
}

Lab PerceptualOfLinear(double r, double g, double b) {
    return De2000Shape(CieLabOfLinear(r, g, b));
}

double Ciede2000(const Lab& first, const Lab& second) {
    const double L1 = first.L, a1 = first.a, b1 = first.b;
    const double L2 = second.L, a2 = second.a, b2 = second.b;
    const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
    const double meanC = (C1 + C2) / 2;
    const double meanC7 = std::pow(meanC, 7);
    const double G = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
    const double ap1 = (1 + G) * a1, ap2 = (1 + G) * a2;
    const double Cp1 = std::hypot(ap1, b1), Cp2 = std::hypot(ap2, b2);
    auto hue = [](double b, double ap) {
        if (b == 0 && ap == 0) return 0.0;
        double h = Degrees(std::atan2(b, ap));
        return h < 0 ? h + 360 : h;
    };
    const double hp1 = hue(b1, ap1), hp2 = hue(b2, ap2);

    const double dLp = L2 - L1;
    const double dCp = Cp2 - Cp1;
    double dhp = 0;
    if (Cp1 * Cp2 != 0) {
        dhp = hp2 - hp1;
        if (dhp > 180) dhp -= 360;
        if (dhp < -180) dhp += 360;
    }
    const double dHp = 2 * std::sqrt(Cp1 * Cp2) * std::sin(Radians(dhp / 2));

    const double meanLp = (L1 + L2) / 2;
    const double meanCp = (Cp1 + Cp2) / 2;
    double meanHp = hp1 + hp2;
    if (Cp1 * Cp2 != 0) {
        if (std::abs(hp1 - hp2) <= 180) {
            meanHp /= 2;
        } else {
            meanHp = meanHp < 360 ? (meanHp + 360) / 2 : (meanHp - 360) / 2;
        }
    }
    const double T = 1 - 0.17 * std::cos(Radians(meanHp - 30)) + 0.24 * std::cos(Radians(2 * meanHp)) +
                     0.32 * std::cos(Radians(3 * meanHp + 6)) - 0.20 * std::cos(Radians(4 * meanHp - 63));
    const double dTheta = 30 * std::exp(-std::pow((meanHp - 275) / 25, 2));
    const double meanCp7 = std::pow(meanCp, 7);
    const double Rc = 2 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7)));
    const double Lm50 = (meanLp - 50) * (meanLp - 50);
    const double Sl = 1 + 0.015 * Lm50 / std::sqrt(20 + Lm50);
    const double Sc = 1 + 0.045 * meanCp;
    const double Sh = 1 + 0.015 * meanCp * T;
    const double Rt = -std::sin(Radians(2 * dTheta)) * Rc;
    const double tL = dLp / Sl, tC = dCp / Sc, tH = dHp / Sh;
    return std::sqrt(tL * tL + tC * tC + tH * tH + Rt * tC * tH);
}

}  // namespace kestrane
