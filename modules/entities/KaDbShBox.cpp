/*
 * Files a box from a solid's history: the node data it shares with other history objects, then a
 * version pair and three sizes. The node part is handed to KaDbShNodeData, which has separate
 * calls for DWG files, for the other DWG filers and for the DXF sections. In DWG a single step
 * moves the whole object, while in DXF three steps follow the section markers. The public getters
 * read the same record and change nothing.
 */
#include "KaDbShBox.h"
#include "KaDbShBoxImpl.h"

#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbShBoxImpl;
using Box = KaDbShBox;

// Used both by the step that files the marker and by the cursor that reads the section, so the two
// cannot differ.
constexpr const wchar_t* kMarker = L"AcDbShBox";

// A DWG file gives the node as the sweep's drawings show it, then the box's version and its three sizes in
// the order DXF gives them: what the copy filers carry after the node.
KaResult dwgIn(Box* pBox, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pBox);
  // Only the node has two DWG forms; the version and sizes after it are the same for each filer.
  // dwgOut must branch in the same way.
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    // A node that cannot be read ends the read here, before the version and sizes are touched,
    // since their place in the stream is then unknown.
    if (const KaResult res = p->m_node.dwgInFile(pFiler); res != eOk)
      return res;
  }
  else
    p->m_node.copyIn(pFiler);
  p->m_major = pFiler->rdInt32();
  p->m_minor = pFiler->rdInt32();
  for (double& value : p->m_size)
    value = pFiler->rdDouble();
  return eOk;
}

void dwgOut(const Box* pBox, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pBox);
  if (pFiler->filerType() == KaDb::kFileFiler)
    p->m_node.dwgOutFile(pFiler);
  else
    p->m_node.copyOut(pFiler);
  pFiler->wrInt32(p->m_major);
  pFiler->wrInt32(p->m_minor);
  for (double value : p->m_size)
    pFiler->wrDouble(value);
}

KaResult dxfInExpr(Box* pBox, KaDbDxfFiler* pFiler)
{
  Impl::getImpl(pBox)->m_node.dxfInExpr(pFiler);
  return eOk;
}

void dxfOutExpr(const Box* pBox, KaDbDxfFiler* pFiler)
{
  Impl::getImpl(pBox)->m_node.dxfOutExpr(pFiler);
}

KaResult dxfInNode(Box* pBox, KaDbDxfFiler* pFiler)
{
  Impl::getImpl(pBox)->m_node.dxfInNode(pFiler);
  return eOk;
}

void dxfOutNode(const Box* pBox, KaDbDxfFiler* pFiler)
{
  Impl::getImpl(pBox)->m_node.dxfOutNode(pFiler);
}

KaResult dxfInBox(Box* pBox, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pBox);
  KaDbAssocDxfCursor in(pFiler, kMarker);
  p->m_major = in.int32(90);
  p->m_minor = in.int32(91);
  // The codes follow the index: 40 for length, 41 for width and 42 for height, as the getters and
  // dxfOutBox take them.
  for (int i = 0; i < 3; ++i)
    p->m_size[i] = in.real(40 + i);
  in.end();
  return eOk;
}

void dxfOutBox(const Box* pBox, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pBox);
  pFiler->wrInt32(90, p->m_major);
  pFiler->wrInt32(91, p->m_minor);
  for (int i = 0; i < 3; ++i)
    pFiler->wrDouble(40 + i, p->m_size[i]);
}
} // namespace

// DXF: the history node's sections, an empty AcDbShPrimitive, then under AcDbShBox its version (90, 91) and
// length, width and height (40, 41, 42). DWG files and the other filers take the fields in that order.
template <>
struct KaDbClassDescription<KaDbShBox>
{
  using Base = KaDbObject;
  using Impl = KaDbShBoxImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The DWG functions stand on the first custom step alone and move node and box together; giving
  // them to the later steps too would file those fields twice. The primitive marker has no step
  // after it because its section is empty.
  static constexpr auto kSteps = std::tuple(
      kaMarker(KaDbShNodeData::kExprMarker), kaCustom<Box>("expression", dwgIn, dwgOut, dxfInExpr, dxfOutExpr),
      kaMarker(KaDbShNodeData::kNodeMarker), kaCustom<Box>("node", nullptr, nullptr, dxfInNode, dxfOutNode),
      kaMarker(KaDbShNodeData::kPrimitiveMarker), kaMarker(kMarker),
      kaCustom<Box>("box", nullptr, nullptr, dxfInBox, dxfOutBox));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbShBox, KaDbObject, L"AcDbShBox", L"ACSH_BOX_CLASS", KaDb::kDHL_2013, 0, 1153,
                                   L"ObjectDBX Classes", 0)

KaDbShBox::KaDbShBox() : KaDbObject(new KaDbShBoxImpl)
{
}

KaDbShBoxImpl* KaDbShBoxImpl::getImpl(const KaDbShBox* pObject)
{
  return static_cast<KaDbShBoxImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbShBoxImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbShBox>(this, pFiler, groupCode, pData);
}

KaInt32 KaDbShBox::nodeId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_node.nodeId;
}

// Copies the 16 values in stored order. The caller must give room for 16 doubles: the size in the
// parameter is not enforced, as an array parameter is a pointer.
void KaDbShBox::transform(double out[16]) const
{
  assertReadEnabled();
  for (int i = 0; i < 16; ++i)
    out[i] = Impl::getImpl(this)->m_node.transform[i];
}

KaDbObjectId KaDbShBox::materialId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_node.material;
}

double KaDbShBox::length() const
{
  assertReadEnabled();
  // The index is the file position of the size: 0 here is group 40, or the first of the three
  // doubles in DWG.
  return Impl::getImpl(this)->m_size[0];
}

double KaDbShBox::width() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_size[1];
}

double KaDbShBox::height() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_size[2];
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbShBox)
