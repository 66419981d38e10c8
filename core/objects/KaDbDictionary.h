/*
 * Presents a keyed container of object ids as a drawing object, while the entries, the hard flag
 * and the merge style live in KaDbDictionaryImpl. Entries sit in numbered slots and a separate
 * index lists the keyed ones, so blanking a slot leaves the other slot numbers unchanged. Lookup
 * by key gives an id, or the opened object when an open mode is passed. Range loops walk the
 * entries through a cursor from newIterator.
 */
#ifndef KA_DB_DICTIONARY_H
#define KA_DB_DICTIONARY_H

#include "KaDbDictionaryIterator.h"
#include "KaDbObject.h"
#include "KaRxDictionary.h"

class KaDbDictionaryImpl;
class KaDbFiler;

// Maps text keys, unique ignoring case, to objects of the same drawing, which it owns.
class KA_EXPORT KaDbDictionary : public KaDbObject
{
public:
  // A fixed DWG type: the descriptor lives in the DWG class map's table.
  static KaRxClass* desc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static KaRxObjectPtr pseudoConstructor();
  static KaSmartPtr<KaDbDictionary> cast(const KaRxObject* pObject);
  static KaSmartPtr<KaDbDictionary> createObject();

  KaDbDictionary();

  KaDbObjectPtr getAt(const wchar_t* key, KaDb::OpenMode mode) const;
  KaDbObjectPtr getAt(const KaString& key, KaDb::OpenMode mode) const { return getAt(key.c_str(), mode); }
  KaDbObjectId getAt(const KaString& key, KaResult* pResult = nullptr) const;
  KaString nameAt(const KaDbObjectId& id) const;
  bool has(const KaString& key) const;
  bool has(const KaDbObjectId& id) const;
  KaUInt32 numEntries() const;

  KaDbObjectId setAt(const KaString& key, KaDbObject* pObject);
  KaDbObjectId remove(const KaString& key);
  void remove(const KaDbObjectId& id);
  // Version conversion uses this to shorten keys for R14 and older and to restore them on load:
  // "my key" becomes "MY_KEY", and a 40-character key is first cut to 26.
  bool setName(const KaString& oldKey, const KaString& newKey);

  bool isTreatElementsAsHard() const;
  // Loading also turns the flag on for a dictionary that is its owner's extension dictionary.
  void setTreatElementsAsHard(bool hard);

  // Starts at 1; a fixing audit resets a value outside 0 to 5 to 1.
  int mergeStyle() const override;
  virtual void setMergeStyle(KaDb::DuplicateRecordCloning style);

  KaDbDictionaryIteratorPtr newIterator(KaRx::DictIterType type = KaRx::kDictSorted) const;
  KaString suggestName(const KaString& name, int maxLength) const;

  // Range over the insertion-order walk, for range loops.
  class Iterator
  {
  public:
    explicit Iterator(KaDbDictionaryIteratorPtr p) : m_p(std::move(p)) {}
    // The argument is ignored: the cursor's own done() ends the loop, so this cannot compare two
    // positions.
    bool operator!=(const Iterator&) const { return !m_p.isNull() && !m_p->done(); }
    Iterator& operator++()
    {
      m_p->next();
      return *this;
    }
    // Yields the cursor itself, which moves on with the loop; keep its name or id, not the
    // reference.
    KaDbDictionaryIterator& operator*() const { return *m_p; }

  private:
    KaDbDictionaryIteratorPtr m_p;
  };
  Iterator begin() const { return Iterator(newIterator(KaRx::kDictCollated)); }
  Iterator end() const { return Iterator(KaDbDictionaryIteratorPtr()); }

  KaResult subClose() override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override;
  void erased(const KaDbObject* pObject, bool erasing) override;
  void goodbye(const KaDbObject* pObject) override;

protected:
  explicit KaDbDictionary(KaDbDictionaryImpl* pImpl);
  // The version the object is filed as: a save-version override lifts older versions to the class's own.
  int saveVersion(const KaDbFiler* pFiler, int* pMaintVer = nullptr) const;

private:
  template <class>
  friend struct KaDbClassDescription;
  KaDbDictionaryImpl* dictImpl() const;
  KaDbDwgFiler* beginChange();
  KaDbObjectId setAtKey(const KaString& key, KaDbObject* pObject);
  void removeAtIndex(KaUInt32 indexPosition);
  bool renameKey(const KaString& oldKey, const KaString& newKey);
  void restoreEntry(KaDbDwgFiler* pFiler);
};

using KaDbDictionaryPtr = KaSmartPtr<KaDbDictionary>;

#endif
