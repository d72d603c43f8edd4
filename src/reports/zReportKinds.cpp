#include "reports/zReportKinds.h"

#include "reports/zReportGeneratorConst.h"

using namespace ReportKeys;

const std::vector<TVELReportKindPages>& ReportKindPages() {
  static const std::vector<TVELReportKindPages> kinds = {
      {TVELObjectType::Entity, INCLUDETABLES, true, INCLUDELISTOFTABLES, INCLUDEDETAILSOFTABLES, CAPTIONENTITIES,
       CAPTIONENTITIESLIST, CAPTIONENTITIESDETAILS, FILEENTITIESLIST, FILEENTITYDETAILS, rlkTableList,
       rlkTableDetails, nullptr, CAPTIONENTITY, nullptr, rosTables},
      {TVELObjectType::Attribute, INCLUDETABLES, true, INCLUDELISTOFCOLUMNS, INCLUDEDETAILSOFCOLUMNS,
       CAPTIONATTRIBUTES, CAPTIONATTRIBUTESLIST, CAPTIONATTRIBUTESDETAILS, FILEATTRIBUTESLIST, FILEATTRIBUTEDETAILS,
       rlkColumnList, rlkColumnDetails, nullptr, CAPTIONATTRIBUTE, nullptr, rosTables},
      {TVELObjectType::Relationship, INCLUDERELATIONSHIPS, false, INCLUDELISTOFRELATIONSHIPS,
       INCLUDERELATIONSHIPDETAILS, CAPTIONRELATIONSHIPS, CAPTIONRELATIONSHIPSLIST, CAPTIONRELATIONSHIPSDETAILS,
       FILERELATIONSHIPSLIST, FILERELATIONSHIPDETAILS, rlkRelationshipList, rlkRelationshipDetails, "Relationship",
       nullptr, "relationship", rosRelationships},
      {TVELObjectType::Domain, INCLUDEDOMAINS, false, INCLUDELISTOFDOMAINS, INCLUDEDETAILSOFDOMAINS, CAPTIONDOMAINS,
       CAPTIONDOMAINSLIST, CAPTIONDOMAINSDETAILS, FILEDOMAINSLIST, FILEDOMAINDETAILS, rlkDomainList,
       rlkDomainDetails, "Domain", nullptr, "domain", rosDomains},
      {TVELObjectType::View, INCLUDEVIEWS, false, INCLUDELISTOFVIEWS, INCLUDEDETAILSOFVIEWS, CAPTIONVIEWS,
       CAPTIONVIEWSLIST, CAPTIONVIEWSDETAILS, FILEVIEWSLIST, FILEVIEWDETAILS, rlkViewList, rlkViewDetails, "View",
       nullptr, "view", rosViews},
      {TVELObjectType::Procedure, INCLUDEPROCEDURES, false, INCLUDELISTOFPROCEDURES, INCLUDEDETAILSOFPROCEDURES,
       CAPTIONPROCEDURES, CAPTIONPROCEDURESLIST, CAPTIONPROCEDURESDETAILS, FILEPROCEDURESLIST, FILEPROCEDUREDETAILS,
       rlkProcedureList, rlkProcedureDetails, "Procedure", nullptr, "procedure", rosProcedures},
      {TVELObjectType::Sequence, INCLUDESEQUENCES, false, INCLUDELISTOFSEQUENCES, INCLUDEDETAILSOFSEQUENCES,
       CAPTIONSEQUENCES, CAPTIONSEQUENCESLIST, CAPTIONSEQUENCESDETAILS, FILESEQUENCESLIST, FILESEQUENCESDETAILS,
       rlkSequenceList, rlkSequenceDetails, "Sequence", nullptr, "sequence", rosSequences},
      {TVELObjectType::Rule, INCLUDERULES, false, INCLUDELISTOFRULES, INCLUDEDETAILSOFRULES, CAPTIONRULES,
       CAPTIONRULESLIST, CAPTIONRULESDETAILS, FILERULESLIST, FILERULEDETAILS, rlkRuleList, rlkRuleDetails, "Rule",
       nullptr, "rule", rosRules},
  };
  return kinds;
}

const TVELReportKindPages* FindKindPages(TVELObjectType type) {
  for (const TVELReportKindPages& kind : ReportKindPages())
    if (kind.Type == type) return &kind;
  return nullptr;
}
