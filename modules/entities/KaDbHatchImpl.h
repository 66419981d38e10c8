#ifndef KA_DB_HATCH_IMPL_H
#define KA_DB_HATCH_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaDbHatch.h"

#include <array>
#include <cstddef>
#include <vector>

// The record of a hatch, filed as KaDbClassDescription<KaDbHatch> says (KaDbHatch.cpp).
class KaDbHatchImpl : public KaDbEntityImpl
{
public:
  static KaDbHatchImpl* getImpl(const KaDbHatch* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  // The values of its context data at a scale (KaDb*ObjectContextData.cpp).
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }
  // The pattern lines' groups, 78 and per line 53 43-46 79 49: a hatch and its scale context data write the same.
  static void dxfOutPatternLines(KaDbDxfFiler* pFiler, const std::vector<KaHatchPatternManager::Line>& lines);

  // What the fill is made of in the hatch's plane, as drawing and saving to R12 both need it: the
  // polygons its style keeps (filled even-odd, curves within tol); the pieces of its pattern's lines
  // inside them (a dot a piece of no length; found false when neither the hatch nor the host has the
  // pattern's lines); a solid fill as trapezoids (bottom left, bottom right, top left, top right). The
  // pieces stop, answering false, past maxLines pattern lines or maxPieces pieces. Lines given (those of
  // an annotation scale) stand for the hatch's own.
  std::vector<std::vector<KaGePoint2d>> fillAreas(double tol) const;
  bool fillPatternPieces(const KaDbHatch* pHatch, const std::vector<std::vector<KaGePoint2d>>& areas,
                         std::size_t maxLines, std::size_t maxPieces,
                         std::vector<std::array<KaGePoint2d, 2>>& pieces, bool& found,
                         const KaHatchPatternManager::Pattern* pLines = nullptr) const;
  static bool fillSolidPieces(const std::vector<std::vector<KaGePoint2d>>& areas, std::size_t maxPieces,
                              std::vector<std::array<KaGePoint2d, 4>>& pieces);

  double m_elevation = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  KaString m_patternName{L"SOLID"};
  bool m_solidFill = true;
  bool m_associative = false;
  std::vector<KaDbHatch::Loop> m_loops;
  KaInt16 m_style = KaDbHatch::kNormal;
  KaInt16 m_patternType = KaHatchPatternManager::kPreDefined;
  double m_patternAngle = 0.0;
  double m_patternScale = 1.0;
  bool m_patternDouble = false;
  KaHatchPatternManager::Pattern m_lines;
  // A solid fill read with pattern groups keeps them.
  bool m_hasPatternData = false;
  double m_pixelSize = 0.0;
  bool m_hasPixelSize = false;
  std::vector<KaGePoint2d> m_seeds;
  // Gradient (files of 2004 on).
  KaInt32 m_gradientFlag = 0;
  KaInt32 m_gradientReserved = 0;
  double m_gradientAngle = 0.0;
  double m_gradientShift = 0.0;
  KaInt32 m_gradientOneColor = 0;
  double m_gradientTint = 0.0;
  std::vector<KaDbHatch::GradientColor> m_gradientColors;
  KaString m_gradientName;
  bool m_hasGradientData = false;
};

#endif
