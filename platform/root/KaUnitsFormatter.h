#ifndef KA_UNITS_FORMATTER_H
#define KA_UNITS_FORMATTER_H

#include "KaRxClassList.h"
#include "KaString.h"

// Number formatting of the run-time library: lengths, angles and lineweights to text and back.
// Lengths are in drawing units (inches for the feet-and-inches forms), angles in radians.
// Reading never accepts a partial text: anything it cannot read whole throws 5 with the text.
class KA_EXPORT KaUnitsFormatter : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaUnitsFormatter);

public:
  // Linear units (LUNITS); any other value formats as decimal.
  enum LUnitFormat
  {
    kScientific = 1,
    kDecimal = 2,
    kEngineering = 3,
    kArchitectural = 4,
    kFractional = 5,
    kWindowsDesktop = 6
  };
  // Angular units (AUNITS); any other value formats as decimal degrees.
  enum AUnitFormat
  {
    kDegrees = 0,
    kDegMinSec = 1,
    kGrads = 2,
    kRadians = 3,
    kSurveyors = 4
  };
  // Zero suppression (DIMZIN). The low two bits choose the feet-and-inches form; the others act on decimals.
  enum ZeroSuppression
  {
    kSuppressZeroFeetAndInches = 0,
    kIncludeZeroFeetAndInches = 1,
    kIncludeZeroFeet = 2,
    kIncludeZeroInches = 3,
    kSuppressLeadingZeros = 4,
    kSuppressTrailingZeros = 8
  };
  // Angular zero suppression (DIMAZIN).
  enum AngularZeroSuppression
  {
    kAngSuppressLeadingZeros = 1,
    kAngSuppressTrailingZeros = 2
  };
  // Lineweights without a width.
  enum
  {
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3,
    kLnWtMax = 211
  };

  virtual KaString formatLinear(double value) const = 0;
  virtual double unformatLinear(const KaString& text) const = 0;
  virtual KaString formatAngle(double value) const = 0;
  virtual double unformatAngle(const KaString& text) const = 0;

  // A length. precision is clamped to 0..8: decimal places, or for the fraction forms a denominator
  // of 2^precision. unitMode bit 1 writes the input form (no spaces, "-" before a fraction). A null or
  // empty decimal separator means "."; a null or empty thousands separator, none. With noNegativeZero
  // a value that rounds to zero loses its minus sign.
  static KaString formatL(double value, int units, int precision, int dimzin, int unitMode,
                          const wchar_t* decSep = nullptr, const wchar_t* thousandsSep = nullptr,
                          bool noNegativeZero = false);
  // A direction, given in radians and shown in [0, 360) degrees (or the same turn in the other units).
  // Degrees-minutes-seconds and surveyor precision: 0 degrees, 1-2 minutes, 3-4 seconds, 5-8 seconds
  // with decimals.
  static KaString formatA(double value, int units, int precision, int dimazin, int unitMode,
                          const wchar_t* decSep = nullptr);
  // A length in any of the forms formatL writes, in any unit system; feet are turned into inches.
  static double unformatL(const KaString& text);
  // An angle in any of the forms formatA writes, in radians and not normalised. A plain number is
  // taken as radians when plainIsRadians, else as degrees.
  static double unformatA_unnorm(const KaString& text, bool plainIsRadians);
  // The same, normalised to [0, 2pi).
  static double unformatA(const KaString& text, bool plainIsRadians = false);

  // "ByLayer", "ByBlock", "Default", else the width in millimetres ("0.25 mm") or inches ("0.010\"").
  // 5 for a value that is no lineweight.
  static KaString formatLineWeight(int lineWeight, bool millimetres = true);
  // Those texts (names in any case) back to hundredths of a millimetre; a number without "mm", "in" or
  // "\"" is in millimetres or inches as told. 145 when the width is outside 0..2.11 mm.
  static int unformatLineWeight(const KaString& text, bool millimetres = true);
};

#endif
