#ifndef KA_DXF_HEADER_H
#define KA_DXF_HEADER_H

#include "KaDxfGroupList.h"
#include "KaString.h"

#include <string_view>

class KaDbDatabase;

// The header variables the database keeps, between their DXF groups and the database's own header
// accessors. Variables the database does not keep (or keeps only as references to symbol-table
// records this system has not built) are not handled here: the file module carries them as read.
class KaDxfHeader
{
public:
  // Stores the value of the groups in the database (numbers spelled as text, text spelled as a
  // number and integers given as reals included); false when the database keeps no such variable or
  // the groups hold no value it can take: no number, or one beyond the range of its type. When a
  // value is not stored, or stored changed, *pWhy says so in the words that follow "$NAME: " in a
  // warning ("group 70 value 70000 out of range, kept 2").
  static bool load(KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& groups, KaString* pWhy = nullptr);
  // The database's value of the variable in the form (codes) of the given groups; false when the
  // database keeps no such variable. A value the form's code cannot hold is written as the nearest
  // one it can, with a warning through the database's host.
  static bool save(const KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& form,
                   KaDxfGroupList::Builder& out);
  // The database's value of a kept variable as a message shows it.
  static KaString valueText(const KaDbDatabase* pDb, std::string_view name);
  // The groups of a variable's value in its own form: the codes the table gives it (a point: 10, 20 and,
  // when its form has one, 30) or, for a variable it does not list, one group or a point under 10 to 18.
  // True with the value's groups in *pValue when the groups begin with such a value; false when they
  // hold none, *pWhy saying why and *pValue holding the variable's own form in zeros (empty for one the
  // table does not list), as it does for a kept variable given under codes of another kind (save() fills
  // it in). *pLeftOut names each group that is not the value's ("group 70 value 3").
  static bool valueForm(std::string_view name, const KaDxfGroupList& groups, KaDxfGroupList::Builder* pValue,
                        KaString* pWhy, KaString* pLeftOut);
  // Whether the database keeps the variable.
  static bool isKept(std::string_view name);
  // The first DXF version that holds the variable (R12 for those the table does not list).
  static int firstVersion(std::string_view name);
  // Whether files of the version hold the variable (R9 and R10 ones also hold the view settings that
  // later files keep in the active viewport).
  static bool holds(std::string_view name, int version);
  // The header variables of DXF files in the order files give them, each with a form of zero values
  // in its group codes: visit(name, firstVersion, form).
  template <class Visit>
  static void forEachFileVariable(const Visit& visit);

  // One variable: how it goes in and out of the database.
  struct Entry;

private:
  static const Entry* find(std::string_view name);

public:
  // One row of the table of DXF header variables: its name in files, what it is to the database
  // (a header variable by its KaDbHeaderVariables::Id, a dimension variable by its position in the
  // dimension table, or nothing), the first version whose files hold it and its group codes.
  struct FileVariable
  {
    enum Binding
    {
      kHeader,
      kDimension,
      kFile
    };
    const char* name;
    Binding binding;
    int index;
    int firstVersion;
    const char* codes;
  };

private:
  static const FileVariable* fileVariables(std::size_t& count);
  static const FileVariable* fileVariable(std::string_view name);
};

template <class Visit>
void KaDxfHeader::forEachFileVariable(const Visit& visit)
{
  std::size_t n = 0;
  const FileVariable* p = fileVariables(n);
  KaDxfGroupList::Builder form;
  for (std::size_t i = 0; i < n; ++i)
  {
    form.clear();
    for (const char* c = p[i].codes; *c;)
    {
      int code = 0;
      while (*c >= '0' && *c <= '9')
        code = code * 10 + (*c++ - '0');
      if (*c == ',')
        ++c;
      form.addInteger(code, 0);
    }
    visit(std::string_view(p[i].name), p[i].firstVersion, form);
  }
}

#endif
