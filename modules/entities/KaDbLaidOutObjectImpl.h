#ifndef KA_DB_LAID_OUT_OBJECT_IMPL_H
#define KA_DB_LAID_OUT_OBJECT_IMPL_H

#include "KaDbDwgFiler.h"
#include "KaDbDxfReadState.h"
#include "KaError.h"
#include "KaDbObjectImpl.h"
#include "KaDbViewStyleLayout.h"

class KaDbDwgFiler;
class KaDbDxfFiler;
class KaDbLaidOutObject;

// The record of a KaDbLaidOutObject: the values of both sections. Subclasses' descriptions name the two
// sections as custom steps (kaLaidOutSteps).
class KaDbLaidOutObjectImpl : public KaDbObjectImpl
{
public:
  // description: the field of the kind's section that holds the description.
  KaDbLaidOutObjectImpl(const KaDbViewStyleLayout& base, const KaDbViewStyleLayout& own, std::size_t description,
                        const wchar_t* dxfName);
  static KaDbLaidOutObjectImpl* getImpl(const KaDbObject* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  // The groups of the section being read, in order; another order waits (it stays carried).
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // Both sections back to nothing read, before a DXF read; whether what was read makes them whole, after it.
  void startDxfRead();
  bool dxfReadComplete() const;

  const KaDbViewStyleLayout& m_baseLayout;
  const KaDbViewStyleLayout& m_ownLayout;
  const std::size_t m_description;
  const wchar_t* const m_dxfName;
  KaDbViewStyleLayout::Values m_base;
  KaDbViewStyleLayout::Values m_own;
  KaDbDxfReadState m_read;
};

// The custom steps of a subclass's description: its kind's section after the first marker, its own after
// the second.
// DWG files: in the order of the layouts' DWG form; where a layout has none it waits and a file's object
// stays carried.
template <class Object>
KaResult kaLaidOutDwgIn(Object* pObject, KaDbDwgFiler* pFiler)
{
  KaDbLaidOutObjectImpl* p = KaDbLaidOutObjectImpl::getImpl(pObject);
  if (pFiler->filerType() == KaDb::kFileFiler && !(p->m_baseLayout.hasDwgFileForm() && p->m_ownLayout.hasDwgFileForm()))
    return eNotImplementedYet;
  p->m_baseLayout.dwgIn(p->m_base, pFiler);
  p->m_ownLayout.dwgIn(p->m_own, pFiler);
  return eOk;
}

template <class Object>
void kaLaidOutDwgOut(const Object* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbLaidOutObjectImpl* p = KaDbLaidOutObjectImpl::getImpl(pObject);
  p->m_baseLayout.dwgOut(p->m_base, pFiler);
  p->m_ownLayout.dwgOut(p->m_own, pFiler);
}

template <class Object>
void kaLaidOutDxfOutBase(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbLaidOutObjectImpl* p = KaDbLaidOutObjectImpl::getImpl(pObject);
  p->m_baseLayout.dxfOut(p->m_base, pFiler);
}

template <class Object>
void kaLaidOutDxfOutOwn(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbLaidOutObjectImpl* p = KaDbLaidOutObjectImpl::getImpl(pObject);
  p->m_ownLayout.dxfOut(p->m_own, pFiler);
}

#endif
