// Dialog templates of the calibration window.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

// Controls of the transformation dialog: the Staudinger-Mark-Houwink
// constants of the standard and of the sample.
constexpr int TransformKStandard = 101;
constexpr int TransformAStandard = 102;
constexpr int TransformKSample = 103;
constexpr int TransformASample = 104;

const platform::DialogTemplate& transformationDialog();  // 502 / 602 "Transformation"

// The degree of the least-squares polynomial fit: a choice of 2 to 7.
constexpr int PolynomialDegree = 101;
const platform::DialogTemplate& polynomialDegreeDialog();  // 503 / 603

}  // namespace elvano::resources
