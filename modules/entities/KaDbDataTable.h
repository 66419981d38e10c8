#ifndef KA_DB_DATA_TABLE_H
#define KA_DB_DATA_TABLE_H

#include "KaDbObject.h"

#include <vector>

// A table of data (class "AcDbDataTable"): a name, flags and columns of one data type each, every column a
// value per row. Data types read: whole numbers, reals and objects the table owns.
class KaDbDataTable : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDataTable);

  enum DataType : KaInt32
  {
    kInteger = 1,
    kReal = 2,
    kOwnedObject = 6
  };
  // One value a row, held in the member of the column's type.
  struct Column
  {
    KaInt32 type = kReal;
    KaString name;
    std::vector<KaInt32> integers;
    std::vector<double> reals;
    std::vector<KaDbObjectId> objects;
    bool operator==(const Column&) const = default;
  };

  KaDbDataTable();

  KaString name() const;
  void setName(const KaString& name);
  KaInt16 flags() const;
  void setFlags(KaInt16 flags);
  int numRows() const;
  std::vector<Column> columns() const;
  // eInvalidInput for a type not read here or a column whose values are not one a row.
  KaResult setColumns(int rows, const std::vector<Column>& columns);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbDataTablePtr = KaSmartPtr<KaDbDataTable>;

#endif
