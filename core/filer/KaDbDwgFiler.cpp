/*
 * Supplies default behaviour that concrete DWG filers can build on. Thickness, extrusion and
 * address calls are reduced to the basic double, vector and byte calls, so reader and writer must
 * keep the same form.
 */
#include "KaDbDwgFiler.h"
#include "KaDbFilingContext.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDwgFiler, KaDbFiler, KA_RX_NO_CONSTRUCTOR);

static_assert(sizeof(void*) == 8, "addresses are filed as eight bytes");

void* KaDbDwgFiler::rdAddress()
{
  void* p = nullptr;
  // Fills the pointer variable itself with eight raw bytes; the value means something only in the
  // process that wrote it.
  rdBytes(&p, sizeof(p));
  return p;
}

double KaDbDwgFiler::rdDoubleNoCheck()
{
  return rdDouble();
}

double KaDbDwgFiler::rdThickness()
{
  return rdDouble();
}

KaGeVector3d KaDbDwgFiler::rdExtrusion()
{
  return rdVector3d();
}

void KaDbDwgFiler::wrAddress(const void* pAddress)
{
  // Takes the parameter's own address, so the pointer value is filed and not the data it points
  // to.
  wrBytes(&pAddress, sizeof(pAddress));
}

void KaDbDwgFiler::wrThickness(double value)
{
  wrDouble(value);
}

void KaDbDwgFiler::wrExtrusion(const KaGeVector3d& value)
{
  wrVector3d(value);
}

bool KaDbDwgFiler::usesReferences() const
{
  return true;
}

void KaDbDwgFiler::addReference(const KaDbObjectId& id, KaDb::ReferenceType type)
{
  // The controller's marks tell the block table at the end of a load which blocks are referenced.
  if (KaDbFilingContext* pContext = KaDbFilingContext::of(controller()))
    pContext->filingAddReference(id, type);
}

bool KaDbDwgFiler::isPersistentMode() const
{
  return false;
}

KaDwgStream* KaDbDwgFiler::bitStream()
{
  return nullptr;
}

std::string KaDbDwgFiler::narrowTextOut(std::string_view utf8)
{
  return std::string(utf8);
}

std::string KaDbDwgFiler::narrowTextIn(std::string_view fileText)
{
  return std::string(fileText);
}

int KaDbDwgFiler::narrowTextCodePage() const
{
  return -1;
}
