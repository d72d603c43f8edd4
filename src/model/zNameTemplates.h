#pragma once
// Expansion of name templates: placeholders between "%" signs replaced by the
// names of one model object, of its entity or of its attribute. Pure text
// work: no case change, no prefix, no length cut, no uniqueness test.
#include <string>
#include <string_view>

class TVELNamedObject;
class TVELAttribute;
class TVELRelationship;

class TVELNameTemplate {
public:
  const TVELNamedObject* Subject = nullptr;  // not owned
  std::string Template;

  TVELNameTemplate(const TVELNamedObject* subject, std::string_view text) : Subject(subject), Template(text) {}

  // The groups of the subject's class, in their fixed order; placeholders
  // found without regard to case, every occurrence replaced.
  std::string Expand() const;
  // The attribute's group, also used for a column constraint's attribute.
  static std::string ExpandAttribute(const TVELAttribute& attribute, std::string_view text);
  // The relationship's group, also used for its foreign-key constraint. While
  // the relationship's own name is being made (ownName) its name placeholders
  // give empty text: the name cannot be part of itself.
  static std::string ExpandRelationship(const TVELRelationship& relationship, std::string_view text,
                                        bool ownName = false);
};

// The entry point every caller uses.
std::string ExpandNameTemplate(const TVELNamedObject* object, std::string_view text);
