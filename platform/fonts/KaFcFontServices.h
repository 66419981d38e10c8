#ifndef KA_FC_FONT_SERVICES_H
#define KA_FC_FONT_SERVICES_H

#include "KaDbFontServices.h"
#include "KaSmartPtr.h"

// The system's fonts as fontconfig knows them. Faces are family names, compared as fontconfig compares
// them (case and blanks ignored).
class KA_EXPORT KaFcFontServices : public KaDbFontServices
{
public:
  static KaSmartPtr<KaFcFontServices> createObject();
  // Registers the services under "KaDbFontServices" in the system registry, or takes them out again.
  static void registerServices(bool on);

  int getSystemFontFolders(std::vector<KaString>& folders) override;
  void collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder, const KaString& mask) override;
  bool hasTypeface(const KaString& typeface) override;
  bool hasGlyph(const KaString& typeface, wchar_t ch) override;
  KaString substituteTypeface(const KaString& typeface, wchar_t ch) override;
};

#endif
