#pragma once
// The keys of a report generator's document settings, shared by the
// generator, the report dialogs and the report run. Report templates store
// these spellings, so a key is never renamed here. The style keys that only
// the style sheet reads stand in its table (zReportGeneratorStyle.cpp).
namespace ReportKeys {

// Output
inline constexpr const char* OUTPUTTYPE = "OUTPUTTYPE";
inline constexpr const char* OUTPUTPATHHTML = "OUTPUTPATHHTML";
inline constexpr const char* OUTPUTFILERTF = "OUTPUTFILERTF";
inline constexpr const char* OUTPUTPATHPDF = "OUTPUTPATHPDF";
inline constexpr const char* SORTOBJECTS = "SORTOBJECTS";
inline constexpr const char* IGNORECOMMENTSINCODE = "IGNORECOMMENTSINCODE";
inline constexpr const char* GENERATIONDIRECTIVE = "GENERATIONDIRECTIVE";
inline constexpr const char* C_APPNAME = "C_APPNAME";
inline constexpr const char* DOPTIONSHTMLOBJECTBROWSER = "DOPTIONSHTMLOBJECTBROWSER";
inline constexpr const char* DOPTIONSRTFPAGEORIENTATION = "DOPTIONSRTFPAGEORIENTATION";
inline constexpr const char* DOPTIONSRTFPAGESIZE = "DOPTIONSRTFPAGESIZE";
inline constexpr const char* DOPTIONSPDFPAGEORIENTATION = "DOPTIONSPDFPAGEORIENTATION";
inline constexpr const char* DOPTIONSPDFPAGENUMBERING = "DOPTIONSPDFPAGENUMBERING";
inline constexpr const char* DOPTIONSPDFPAGESIZE = "DOPTIONSPDFPAGESIZE";

// Which objects of a kind are reported
inline constexpr const char* INCLUDETABLES = "INCLUDETABLES";
inline constexpr const char* INCLUDERELATIONSHIPS = "INCLUDERELATIONSHIPS";
inline constexpr const char* INCLUDEDOMAINS = "INCLUDEDOMAINS";
inline constexpr const char* INCLUDEVIEWS = "INCLUDEVIEWS";
inline constexpr const char* INCLUDEPROCEDURES = "INCLUDEPROCEDURES";
inline constexpr const char* INCLUDESEQUENCES = "INCLUDESEQUENCES";
inline constexpr const char* INCLUDERULES = "INCLUDERULES";

// Pages written
inline constexpr const char* INCLUDELISTOFTABLES = "INCLUDELISTOFTABLES";
inline constexpr const char* INCLUDELISTOFCOLUMNS = "INCLUDELISTOFCOLUMNS";
inline constexpr const char* INCLUDELISTOFRELATIONSHIPS = "INCLUDELISTOFRELATIONSHIPS";
inline constexpr const char* INCLUDELISTOFDOMAINS = "INCLUDELISTOFDOMAINS";
inline constexpr const char* INCLUDELISTOFVIEWS = "INCLUDELISTOFVIEWS";
inline constexpr const char* INCLUDELISTOFPROCEDURES = "INCLUDELISTOFPROCEDURES";
inline constexpr const char* INCLUDELISTOFSEQUENCES = "INCLUDELISTOFSEQUENCES";
inline constexpr const char* INCLUDELISTOFRULES = "INCLUDELISTOFRULES";
inline constexpr const char* INCLUDEDETAILSOFTABLES = "INCLUDEDETAILSOFTABLES";
inline constexpr const char* INCLUDEDETAILSOFCOLUMNS = "INCLUDEDETAILSOFCOLUMNS";
inline constexpr const char* INCLUDERELATIONSHIPDETAILS = "INCLUDERELATIONSHIPDETAILS";
inline constexpr const char* INCLUDEDETAILSOFDOMAINS = "INCLUDEDETAILSOFDOMAINS";
inline constexpr const char* INCLUDEDETAILSOFVIEWS = "INCLUDEDETAILSOFVIEWS";
inline constexpr const char* INCLUDEDETAILSOFPROCEDURES = "INCLUDEDETAILSOFPROCEDURES";
inline constexpr const char* INCLUDEDETAILSOFSEQUENCES = "INCLUDEDETAILSOFSEQUENCES";
inline constexpr const char* INCLUDEDETAILSOFRULES = "INCLUDEDETAILSOFRULES";

// What a table's details show
inline constexpr const char* INCLUDEDETAILSOFTABLESCOLUMNS = "INCLUDEDETAILSOFTABLESCOLUMNS";
inline constexpr const char* INCLUDEDETAILSOFTABLESRELATIONSHIPS = "INCLUDEDETAILSOFTABLESRELATIONSHIPS";
inline constexpr const char* INCLUDEDETAILSOFTABLESINDEXES = "INCLUDEDETAILSOFTABLESINDEXES";
inline constexpr const char* INCLUDEDETAILSOFTABLESCONSTRAINTS = "INCLUDEDETAILSOFTABLESCONSTRAINTS";
inline constexpr const char* INCLUDEDETAILSOFTABLESTRIGGERS = "INCLUDEDETAILSOFTABLESTRIGGERS";

// Captions
inline constexpr const char* CAPTIONTITLEPAGE = "CAPTIONTITLEPAGE";
inline constexpr const char* CAPTIONERDIAGRAM = "CAPTIONERDIAGRAM";
inline constexpr const char* CAPTIONENTITY = "CAPTIONENTITY";
inline constexpr const char* CAPTIONENTITIES = "CAPTIONENTITIES";
inline constexpr const char* CAPTIONATTRIBUTE = "CAPTIONATTRIBUTE";
inline constexpr const char* CAPTIONATTRIBUTES = "CAPTIONATTRIBUTES";
inline constexpr const char* CAPTIONENTITIESLIST = "CAPTIONENTITIESLIST";
inline constexpr const char* CAPTIONATTRIBUTESLIST = "CAPTIONATTRIBUTESLIST";
inline constexpr const char* CAPTIONENTITIESDETAILS = "CAPTIONENTITIESDETAILS";
inline constexpr const char* CAPTIONATTRIBUTESDETAILS = "CAPTIONATTRIBUTESDETAILS";
inline constexpr const char* CAPTIONRELATIONSHIPS = "CAPTIONRELATIONSHIPS";
inline constexpr const char* CAPTIONDOMAINS = "CAPTIONDOMAINS";
inline constexpr const char* CAPTIONSEQUENCES = "CAPTIONSEQUENCES";
inline constexpr const char* CAPTIONPROCEDURES = "CAPTIONPROCEDURES";
inline constexpr const char* CAPTIONRULES = "CAPTIONRULES";
inline constexpr const char* CAPTIONVIEWS = "CAPTIONVIEWS";
inline constexpr const char* CAPTIONINDEXES = "CAPTIONINDEXES";
inline constexpr const char* CAPTIONCONSTRAINTS = "CAPTIONCONSTRAINTS";
inline constexpr const char* CAPTIONTRIGGERS = "CAPTIONTRIGGERS";
inline constexpr const char* CAPTIONRELATIONSHIPSLIST = "CAPTIONRELATIONSHIPSLIST";
inline constexpr const char* CAPTIONDOMAINSLIST = "CAPTIONDOMAINSLIST";
inline constexpr const char* CAPTIONSEQUENCESLIST = "CAPTIONSEQUENCESLIST";
inline constexpr const char* CAPTIONPROCEDURESLIST = "CAPTIONPROCEDURESLIST";
inline constexpr const char* CAPTIONRULESLIST = "CAPTIONRULESLIST";
inline constexpr const char* CAPTIONVIEWSLIST = "CAPTIONVIEWSLIST";
inline constexpr const char* CAPTIONRELATIONSHIPSDETAILS = "CAPTIONRELATIONSHIPSDETAILS";
inline constexpr const char* CAPTIONDOMAINSDETAILS = "CAPTIONDOMAINSDETAILS";
inline constexpr const char* CAPTIONSEQUENCESDETAILS = "CAPTIONSEQUENCESDETAILS";
inline constexpr const char* CAPTIONPROCEDURESDETAILS = "CAPTIONPROCEDURESDETAILS";
inline constexpr const char* CAPTIONRULESDETAILS = "CAPTIONRULESDETAILS";
inline constexpr const char* CAPTIONVIEWSDETAILS = "CAPTIONVIEWSDETAILS";

// File names of the HTML pages
inline constexpr const char* FILETITLEPAGE = "FILETITLEPAGE";
inline constexpr const char* FILEENTITIESLIST = "FILEENTITIESLIST";
inline constexpr const char* FILEATTRIBUTESLIST = "FILEATTRIBUTESLIST";
inline constexpr const char* FILERELATIONSHIPSLIST = "FILERELATIONSHIPSLIST";
inline constexpr const char* FILEDOMAINSLIST = "FILEDOMAINSLIST";
inline constexpr const char* FILEVIEWSLIST = "FILEVIEWSLIST";
inline constexpr const char* FILEPROCEDURESLIST = "FILEPROCEDURESLIST";
inline constexpr const char* FILERULESLIST = "FILERULESLIST";
inline constexpr const char* FILESEQUENCESLIST = "FILESEQUENCESLIST";
inline constexpr const char* FILEENTITYDETAILS = "FILEENTITYDETAILS";
inline constexpr const char* FILEATTRIBUTEDETAILS = "FILEATTRIBUTEDETAILS";
inline constexpr const char* FILERELATIONSHIPDETAILS = "FILERELATIONSHIPDETAILS";
inline constexpr const char* FILEDOMAINDETAILS = "FILEDOMAINDETAILS";
inline constexpr const char* FILEVIEWDETAILS = "FILEVIEWDETAILS";
inline constexpr const char* FILEPROCEDUREDETAILS = "FILEPROCEDUREDETAILS";
inline constexpr const char* FILERULEDETAILS = "FILERULEDETAILS";
inline constexpr const char* FILESEQUENCESDETAILS = "FILESEQUENCESDETAILS";
inline constexpr const char* ERFILEDIAGRAM = "ERFILEDIAGRAM";

// Diagrams: the lists are joined with kListSeparator, in step with each other.
inline constexpr const char* ERDIAGRAMNAMES = "ERDIAGRAMNAMES";
inline constexpr const char* ERDIAGRAMIMAGEFILENAMES = "ERDIAGRAMIMAGEFILENAMES";
inline constexpr const char* ERDIAGRAMIMAGEHEIGHTS = "ERDIAGRAMIMAGEHEIGHTS";
inline constexpr const char* ERDIAGRAMIMAGEWIDTHS = "ERDIAGRAMIMAGEWIDTHS";
inline constexpr const char* ERIMAGEMAPS = "ERIMAGEMAPS";
inline constexpr const char* ERDIAGRAMIMAGEFILENAME = "ERDIAGRAMIMAGEFILENAME";
inline constexpr const char* ERDIAGRAMIMAGEHEIGHT = "ERDIAGRAMIMAGEHEIGHT";
inline constexpr const char* ERDIAGRAMIMAGEWIDTH = "ERDIAGRAMIMAGEWIDTH";
inline constexpr const char* ERIMAGEMAP = "ERIMAGEMAP";
inline constexpr const char* kListSeparator = "||||";

// The style sheet and the inline styles of the single document
inline constexpr const char* CSSFILENAMETOUSE = "CSSFILENAMETOUSE";
inline constexpr const char* CSSCREATEAUTOMATICALLY = "CSSCREATEAUTOMATICALLY";
inline constexpr const char* CSSCHAPTERNAMEFONTFAMILY = "CSSCHAPTERNAMEFONTFAMILY";

// Values
inline constexpr const char* INCLUDEALL = "INCLUDEALL";
inline constexpr const char* INCLUDESELECTED = "INCLUDESELECTED";
inline constexpr const char* DONOTINCLUDE = "DONOTINCLUDE";

}  // namespace ReportKeys

// The key of the pages' title; the report run copies the title page's
// "Title" into it.
inline constexpr const char* kReportHTMLTitleKey = "HTMLTitle";
