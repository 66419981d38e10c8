/*
 * Gives the colour classes one abstract set of operations, so that code can read and change a
 * colour without knowing how it is stored. Derived classes supply the storage and the names. The
 * two name tests have bodies that rest on those names, and allocation goes through a shared pair
 * of operators.
 */
#ifndef KA_CM_COLOR_BASE_H
#define KA_CM_COLOR_BASE_H

#include "KaCmEntityColor.h"
#include "KaString.h"

#include <cstddef>

// The colour interface. The virtual operations keep this order: outside modules derive from it.
class KaCmColorBase
{
public:
  // Virtual, so that deleting through a base pointer runs the derived destructor and then uses the
  // operator delete below.
  virtual ~KaCmColorBase() = default;

  virtual KaCmEntityColor::ColorMethod colorMethod() const = 0;
  virtual void setColorMethod(KaCmEntityColor::ColorMethod method) = 0;
  virtual bool isByColor() const = 0;
  virtual bool isByLayer() const = 0;
  virtual bool isByBlock() const = 0;
  virtual bool isByACI() const = 0;
  virtual bool isForeground() const = 0;
  virtual bool isByDgnIndex() const = 0;
  virtual KaUInt32 color() const = 0;
  virtual void setColor(KaUInt32 rgbm) = 0;
  virtual void setRGB(KaUInt8 red, KaUInt8 green, KaUInt8 blue) = 0;
  virtual void setRed(KaUInt8 red) = 0;
  virtual void setGreen(KaUInt8 green) = 0;
  virtual void setBlue(KaUInt8 blue) = 0;
  virtual KaUInt8 red() const = 0;
  virtual KaUInt8 green() const = 0;
  virtual KaUInt8 blue() const = 0;
  virtual KaUInt16 colorIndex() const = 0;
  virtual void setColorIndex(KaUInt16 index) = 0;
  virtual bool setNames(const KaString& colorName, const KaString& bookName = KaString::kEmpty) = 0;
  virtual KaString colorName() const = 0;
  virtual KaString bookName() const = 0;
  virtual KaString colorNameForDisplay() = 0;
  virtual bool hasColorName() const;
  virtual bool hasBookName() const;

  // Colours live on the process-wide heap, so one library may free what another made.
  static void* operator new(std::size_t nBytes);
  static void operator delete(void* p);
};

#endif
