/*
 * Index flags and the data word live in the object table entry of the id itself, so two update
 * objects that name the same id see the same values. The public setters and getters first ask
 * isValidKey and then go through the static helpers, which make no key check of their own. addId
 * works the other way round and collects the ids that are not keys.
 */
#include "KaDbIndexUpdateData.h"
#include "KaDbIndexUpdateDataImpl.h"
#include "KaDbStub.h"

bool KaDbIndexUpdateDataImpl::isValidKey(const KaDbObjectId& id)
{
  return !id.isNull() && static_cast<KaDbStub*>(id)->isSet(kStubIndexKey);
}

KaUInt8 KaDbIndexUpdateDataImpl::flagsOf(const KaDbObjectId& id)
{
  return id.isNull() ? 0 : static_cast<KaUInt8>(static_cast<KaDbStub*>(id)->flags() & 0xFF);
}

void KaDbIndexUpdateDataImpl::setFlagsOf(const KaDbObjectId& id, KaUInt8 flags)
{
  if (id.isNull())
    return;
  KaDbStub* pStub = id;
  // Two steps replace the low byte and leave the higher bits alone: flags 0x05 first clears 0xFA,
  // then sets 0x05.
  pStub->setFlags(0xFF & ~KaUInt32(flags), false);
  pStub->setFlags(flags, true);
}

KaUInt32 KaDbIndexUpdateDataImpl::dataOf(const KaDbObjectId& id)
{
  KaDbStub* pStub = id;
  // A null id and an entry without the word both read as 0, the same as a stored 0.
  if (!pStub || !pStub->hasData(kStubAuxIndexData))
    return 0;
  return static_cast<KaUInt32>(pStub->getData(kStubAuxIndexData));
}

void KaDbIndexUpdateDataImpl::setDataOf(const KaDbObjectId& id, KaUInt32 data)
{
  if (KaDbStub* pStub = id)
    pStub->setData(kStubAuxIndexData, data);
}

KaDbObjectId KaDbIndexUpdateData::objectBeingIndexedId() const
{
  return m_pImpl->m_indexed;
}

void KaDbIndexUpdateData::addId(const KaDbObjectId& id)
{
  // A null id is no key, so it is appended too; duplicates are kept.
  if (!KaDbIndexUpdateDataImpl::isValidKey(id))
    m_pImpl->m_ids.append(id);
}

bool KaDbIndexUpdateData::setIdFlags(const KaDbObjectId& id, KaUInt8 flags)
{
  if (!KaDbIndexUpdateDataImpl::isValidKey(id))
    return false;
  KaDbIndexUpdateDataImpl::setFlagsOf(id, flags);
  return true;
}

bool KaDbIndexUpdateData::setIdData(const KaDbObjectId& id, KaUInt32 data)
{
  if (!KaDbIndexUpdateDataImpl::isValidKey(id))
    return false;
  KaDbIndexUpdateDataImpl::setDataOf(id, data);
  return true;
}

bool KaDbIndexUpdateData::getIdData(const KaDbObjectId& id, KaUInt32& data) const
{
  if (!KaDbIndexUpdateDataImpl::isValidKey(id))
    return false;
  data = KaDbIndexUpdateDataImpl::dataOf(id);
  return true;
}

bool KaDbIndexUpdateData::getIdFlags(const KaDbObjectId& id, KaUInt8& flags) const
{
  if (!KaDbIndexUpdateDataImpl::isValidKey(id))
    return false;
  flags = KaDbIndexUpdateDataImpl::flagsOf(id);
  return true;
}

bool KaDbIndexUpdateData::getFlagsAndData(const KaDbObjectId& id, KaUInt8& flags, KaUInt32& data) const
{
  // On false neither output is written, so the caller's values stay.
  if (!KaDbIndexUpdateDataImpl::isValidKey(id))
    return false;
  flags = KaDbIndexUpdateDataImpl::flagsOf(id);
  data = KaDbIndexUpdateDataImpl::dataOf(id);
  return true;
}
