#ifndef KA_DB_VISUAL_STYLE_H
#define KA_DB_VISUAL_STYLE_H

#include "KaDbObject.h"
#include "KaGiVariant.h"

class KaCmColor;
class KaGiDisplayStyleImpl;
class KaGiEdgeStyleImpl;
class KaGiFaceStyleImpl;
class KaGiVisualStyleImpl;

// One visual style of a drawing (an entry of "ACAD_VISUALSTYLE"): a description, a type, an
// internal-use-only flag and the 58 properties of KaGiVisualStyle with their operations.
class KA_EXPORT KaDbVisualStyle : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbVisualStyle);

  KaDbVisualStyle();

  void setDescription(const KaString& description);
  KaString description() const;
  // Configures every value for the type; a type the graphics side refuses leaves the old one, silently.
  void setType(int type);
  int type() const;
  // The face, edge and display parts of the properties, copied in whole or handed out.
  void setFaceStyle(const KaGiFaceStyleImpl& style);
  const KaGiFaceStyleImpl& faceStyle() const;
  void setEdgeStyle(const KaGiEdgeStyleImpl& style);
  const KaGiEdgeStyleImpl& edgeStyle() const;
  void setDisplayStyle(const KaGiDisplayStyleImpl& style);
  const KaGiDisplayStyleImpl& displayStyle() const;
  // Free-standing parts and styles with their defaults; KaError 255 when their class is not registered.
  static KaSmartPtr<KaGiFaceStyleImpl> createFaceStyle();
  static KaSmartPtr<KaGiEdgeStyleImpl> createEdgeStyle();
  static KaSmartPtr<KaGiDisplayStyleImpl> createDisplayStyle();
  static KaSmartPtr<KaGiVisualStyleImpl> createVisualStyle();

  void setInternalUseOnly(bool internalUseOnly);
  bool isInternalUseOnly() const;

  // Each throws KaError (invalid input) for an id outside 0 to 57, a value of another type than the
  // property's, or no value; the object is then unchanged.
  void setTrait(int id, const KaGiVariant* pValue, int operation = 1);
  void setTrait(int id, KaInt32 value, int operation = 1);
  void setTrait(int id, bool value, int operation = 1);
  void setTrait(int id, double value, int operation = 1);
  void setTrait(int id, double red, double green, double blue, int operation = 1);
  // The whole colour, its colour and book names included, where the property keeps them.
  void setTrait(int id, const KaCmColor* pColor, int operation = 1);
  void setTrait(int id, const KaString& value, int operation = 1);
  // A copy of the value (empty outside 0 to 57) and, when asked, its operation.
  KaGiVariant trait(int id, int* pOperation = nullptr) const;
  void setTraitFlag(int id, KaUInt32 bits, bool on = true);
  bool traitFlag(int id, KaUInt32 bits) const;

  // The key of the style in the dictionary that owns it (empty when it holds none); KaError 187 without
  // a live owner. The description does not name the entry.
  void name(KaString& name) const;

  // A visual style is its own drawable.
  KaGiDrawable* drawable() override { return this; }
  // Visual-style traits get the drawing adapter, which reads property 28 now and so shows the object's own
  // properties or, while it is set, a 2D wireframe.
  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbVisualStylePtr = KaSmartPtr<KaDbVisualStyle>;

#endif
