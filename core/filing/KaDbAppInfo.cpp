/*
 * Builds the application info texts in the constructor: a version line, a fixed comment and an
 * XML-style product element. The product and company names in that element come from the host
 * application when one is given, otherwise from the library's own info.
 */
#include "KaDbAppInfo.h"
#include "KaDbBaseHostAppServices.h"
#include "KaDbLibraryInfo.h"

KaDbAppInfo::KaDbAppInfo(KaDbBaseHostAppServices* pHostApp) : m_listName(L"AppInfoDataList")
{
  m_version.format(L"%ls %d.%d.%d.%d", L"Varnel(R)", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
  m_comment = KaString(L"This file was last saved by an application of Zev Software or one licensed from it.");
  KaString product;
  KaString company;
  if (pHostApp)
  {
    product = pHostApp->product();
    company = pHostApp->companyName();
  }
  else
  {
    KaDbLibraryInfo* pInfo = kadbGetLibraryInfo();
    product = pInfo->getLibName();
    company = pInfo->getCompanyName();
  }
  // The version is split in two: with kVersion 1, 2, 3, 4 the build_version is "3.4" and the
  // registry_version "1.2".
  m_productInformation.format(L"<ProductInformation name =\"%ls\" CompanyName = \"%ls\" build_version=\"%d.%d\" "
                              L"registry_version=\"%d.%d\" install_id_string=\"%ls\" registry_localeID=\"%d\"/>",
                              product.c_str(), company.c_str(), kVersion[2], kVersion[3], kVersion[0], kVersion[1],
                              L"Zev", 1033);
}
