// Name templates expanded step by step: every kind of placeholder is replaced
// in a fixed order, each step working on the text the earlier ones left. The
// expansion is checked here against a plain implementation of that rule (one
// caseless search per placeholder, values computed up front) over odd
// templates: unknown placeholders, lone "%", runs of "%", placeholders that
// overlap or sit inside others, any letter case, and names that themselves
// hold "%" and placeholder text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zERDUtils.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "model/zNameTemplates.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"

namespace {

// ---------------------------------------------------------------------------
// The plain rule.
namespace plain {

// Compares the expansion of name templates with a second, simpler implementation kept in namespace
// plain. There, Expand() picks a group by the subject's class, and the group runs one Replace()
// per placeholder over the whole text; the order of those calls is the rule under test, because a
// value put in by one step can complete a placeholder for a later one. OddTemplates() supplies the
// texts and the fixture supplies objects with awkward names. Two tests run both implementations
// over the same texts and count differences, and a last one pins results written out by hand.
void Replace(std::string& text, std::string_view placeholder, std::string_view value) {
  std::string out;
  // This is a zero-based offset into the original text, while FindTextFrom() takes and returns
  // one-based positions and gives 0 for no match. Hence the "+ 1" and "- 1" around it.
  std::size_t from = 0;
  // The search goes on in the original text behind the placeholder just consumed, so an inserted
  // value is not searched again in the same step. Without that, the abbreviation "%tableabb%" put
  // in for "%tableabb%" would never come to an end.
  for (std::size_t at = FindTextFrom(placeholder, text, 1); at != 0;
       at = FindTextFrom(placeholder, text, static_cast<long long>(from) + 1)) {
    // With "%table%x%table%" the first match is at 1 and from becomes 7; the second is at 9, so
    // one character, the "x", is copied and from becomes 15.
    out.append(text, from, at - 1 - from);
    out.append(value);
    from = at - 1 + placeholder.size();
  }
  // Copies what follows the last match, or the whole text if there was none. A "%" already
  // consumed is not reused: in "%table%table%" the rest "table%" is copied as it is.
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

bool Has(std::string_view text, std::string_view placeholder) { return FindTextFrom(placeholder, text, 1) != 0; }

// Gives a one-based position, found by comparing addresses and not names, or 0 if the object is
// not in the list. A primary key outside TableConstraints thus gets the counter 0.
int PositionIn(const TVELNamedObjectsBase& list, const TVELNamedObject* object) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetObject(i) == object) return i + 1;
  return 0;
}

// Steps for the table placeholders, shared by entities, indexes and triggers. Attributes and
// constraints have their own versions, which differ in order or in the values used, so the lists
// cannot simply be merged.
void EntityNames(std::string& text, const TVELEntity& entity) {
  Replace(text, "%quotedqualifiedtablename%", entity.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedtablename%", entity.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpletablename%", entity.GetQuotedName());
  Replace(text, "%nonquotedsimpletablename%", entity.GetNonQuotedName());
  Replace(text, "%tablename%", entity.GetNonQuotedName());
  // Has to follow the "%tablename%" step: for the entity named "table%", the text "%%tablename%"
  // first becomes "%table%" and only then "table%".
  Replace(text, "%table%", entity.GetNonQuotedName());
  Replace(text, "%tableabbreviation%", entity.Abbreviation);
  Replace(text, "%tableabb%", entity.Abbreviation);
}

void Domain(std::string& text, const TVELDomain& domain) {
  Replace(text, "%quotedqualifieddomainname%", domain.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifieddomainname%", domain.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpledomainname%", domain.GetQuotedName());
  Replace(text, "%nonquotedsimpledomainname%", domain.GetNonQuotedName());
  Replace(text, "%domainname%", domain.GetNonQuotedName());
}

// The table steps run first, so a trigger placeholder brought in by the table's name is still
// replaced. A trigger without an entity keeps its table placeholders.
void Trigger(std::string& text, const TVELTrigger& trigger) {
  if (const TVELEntity* entity = trigger.GetEntity()) EntityNames(text, *entity);
  const std::string name = trigger.GetNonQuotedName();
  // The forms share one value, yet their order matters. With the name "T %trigger%", the text
  // "%triggername%" becomes "T %trigger%", and the last step then makes it "T T %trigger%".
  for (const char* placeholder : {"%quotedqualifiedtriggername%", "%nonquotedqualifiedtriggername%",
                                  "%quotedsimpletriggername%", "%nonquotedsimpletriggername%", "%triggername%",
                                  "%trigger%"})
    Replace(text, placeholder, name);
}

void View(std::string& text, const TVELView& view) {
  Replace(text, "%quotedqualifiedviewname%", view.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedviewname%", view.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpleviewname%", view.GetQuotedName());
  Replace(text, "%nonquotedsimpleviewname%", view.GetNonQuotedName());
  // Unlike the four forms above, the last two use GetName(), which keeps the brackets. For "[Open
  // %view%]" the text "%viewname%" ends as "[Open [Open %view%]]", since the next step finds
  // "%view%" in the value.
  Replace(text, "%viewname%", view.GetName());
  Replace(text, "%view%", view.GetName());
}

void Sequence(std::string& text, const TVELSequence& sequence) {
  Replace(text, "%quotedqualifiedseqname%", sequence.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedseqname%", sequence.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpleseqname%", sequence.GetQuotedName());
  Replace(text, "%nonquotedsimpleseqname%", sequence.GetNonQuotedName());
  // The plain form comes last and keeps the brackets of the stored name, unlike "%domainname%",
  // which gives the name without them.
  Replace(text, "%seqname%", sequence.GetName());
}

void Index(std::string& text, const TVELIndex& index) {
  const TVELEntity* entity = index.GetEntity();
  if (entity != nullptr) EntityNames(text, *entity);
  // An index without an entity still has its counter replaced, by 0, while its table placeholders
  // stay.
  Replace(text, "%counter%", IntToStr(entity ? PositionIn(entity->Indexes, &index) : 0));
  // An index without columns replaces the placeholder by nothing. As the table steps are over by
  // now, "%tablename%" on the fixture's index goes from "Order %column% Lines" to "Order %table%
  // Lines" and stays so.
  Replace(text, "%column%", index.Columns.Count() > 0 ? index.GetColumn(0)->GetName() : std::string());
}

// Here the counter goes first, before the table steps, so a "%counter%" that comes in with a table
// name is left standing.
void EntityConstraint(std::string& text, const TVELConstraint& constraint, const TVELEntity& entity) {
  Replace(text, "%counter%", IntToStr(PositionIn(entity.TableConstraints, &constraint)));
  Replace(text, "%quotedqualifiedtablename%", entity.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedtablename%", entity.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpletablename%", entity.GetQuotedName());
  Replace(text, "%nonquotedsimpletablename%", entity.GetNonQuotedName());
  Replace(text, "%tablename%", entity.GetNonQuotedName());
  // The short abbreviation goes before the long one, the reverse of EntityNames(). It shows where
  // the two share a "%": with the abbreviation ORD, "%tableabbreviation%tableabb%" gives
  // "%tableabbreviationORD" here but "ORDtableabb%" there.
  Replace(text, "%tableabb%", entity.Abbreviation);
  Replace(text, "%tableabbreviation%", entity.Abbreviation);
  Replace(text, "%table%", entity.GetNonQuotedName());
  // For other kinds of constraint, and for unique ones with no column or several, both column
  // placeholders stay in the text.
  if (constraint.Kind == TVELConstraintKind::Unique && constraint.AttributeIDs.Count() == 1) {
    // The constraint stores attribute IDs as text. An ID that is no number becomes -1; if no
    // attribute is found, the name is empty and the placeholders vanish instead of staying.
    const auto* attribute = dynamic_cast<const TVELAttribute*>(
        entity.Attributes.FindByID(StrToIntDef(constraint.AttributeIDs.Get(0), -1)));
    const std::string name = attribute ? attribute->GetNonQuotedName() : std::string();
    Replace(text, "%column%", name);
    Replace(text, "%columnname%", name);
  }
}

// Walks the model in list order and counts the relationships with the same child up to this one.
// In the fixture intoOrders_ and fromShop_ are 1 and 2 for one child, intoShop_ and orphan_ are 1
// and 2 for the other.
int RelationshipCounter(const TVELRelationship& relationship) {
  const auto* model = dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(&relationship));
  // A relationship whose root owner is not such a list cannot be counted and gets 0.
  if (model == nullptr) return 0;
  int position = 0;
  for (const TVELNamedObject* object : *model) {
    const auto* other = dynamic_cast<const TVELRelationship*>(object);
    if (other == nullptr || other->ChildObjectID != relationship.ChildObjectID) continue;
    ++position;
    if (other == &relationship) return position;
  }
  return 0;
}

void Abbreviation(std::string& text, std::string_view longForm, std::string_view shortForm,
                  const std::string& abbreviation) {
  // The choice is made once, on the text as earlier steps left it. If the long form occurs
  // anywhere, the short one is not touched, even where it stands first.
  Replace(text, Has(text, longForm) ? longForm : shortForm, abbreviation);
}

// The column steps come before the table steps, so a column name can bring in or complete a table
// placeholder, but a "%column%" in the table's name stays.
std::string Attribute(const TVELAttribute& attribute, std::string text) {
  // The longer placeholder goes first. For the column ID, "%columnname%column%" becomes
  // "IDcolumn%"; in the other order it would be "%columnnameID".
  Replace(text, "%columnname%", attribute.GetName());
  Replace(text, "%column%", attribute.GetName());
  const TVELEntity* entity = attribute.GetEntity();
  // An attribute without an entity gets its column placeholders filled but keeps those for the
  // table and the counter.
  if (entity == nullptr) return text;
  Replace(text, "%quotedqualifiedtablename%", entity->GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedtablename%", entity->GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimpletablename%", entity->GetQuotedName());
  Replace(text, "%nonquotedsimpletablename%", entity->GetNonQuotedName());
  // This step and the next use GetName(), so the brackets stay, whereas EntityNames() gives the
  // name without them.
  Replace(text, "%tablename%", entity->GetName());
  Replace(text, "%table%", entity->GetName());
  Replace(text, "%tableabbreviation%", entity->Abbreviation);
  Replace(text, "%tableabb%", entity->Abbreviation);
  // Being last, this step also fills a counter that came with the column name: for the attribute
  // "%counter%ID", the first of its table, "%column%" ends as "1ID".
  Replace(text, "%counter%", IntToStr(PositionIn(entity->Attributes, &attribute)));
  return text;
}

// With ownName set, the six placeholders for the relationship's own name become empty, and the
// conditional does not even call the getters. The caller sets it when the text is the
// relationship's own name template.
std::string Relationship(const TVELRelationship& r, std::string text, bool ownName) {
  Replace(text, "%quotedqualifiedrelname%", ownName ? "" : r.GetQuotedQualifiedName());
  Replace(text, "%nonquotedqualifiedrelname%", ownName ? "" : r.GetNonQuotedQualifiedName());
  Replace(text, "%quotedsimplerelname%", ownName ? "" : r.GetQuotedName());
  Replace(text, "%nonquotedsimplerelname%", ownName ? "" : r.GetNonQuotedName());
  Replace(text, "%relname%", ownName ? "" : r.GetNonQuotedName());
  Replace(text, "%relationshipname%", ownName ? "" : r.GetNonQuotedName());
  // If the parent is not found, all its placeholders stay, "%parentcolumn%" included. If it is
  // found but no key attribute is, that one becomes empty.
  if (const TVELEntity* parent = r.GetParentEntity()) {
    Replace(text, "%parentquotedqualifiedtablename%", parent->GetQuotedQualifiedName());
    Replace(text, "%parentnonquotedqualifiedtablename%", parent->GetNonQuotedQualifiedName());
    Replace(text, "%parentquotedsimpletablename%", parent->GetQuotedName());
    Replace(text, "%parentnonquotedsimpletablename%", parent->GetNonQuotedName());
    Replace(text, "%parenttablename%", parent->GetNonQuotedName());
    Replace(text, "%parent%", parent->GetNonQuotedName());
    Abbreviation(text, "%parenttableabbreviation%", "%parentabb%", parent->Abbreviation);
    std::vector<TVELAttribute*> keys;
    r.GetKeyAttributes(keys);
    Replace(text, "%parentcolumn%", keys.empty() ? std::string() : keys.front()->GetName());
  }
  // The child follows the parent, so parent values can feed it. For fromShop_, "%parentabb%"
  // brings in the abbreviation "%child%", which this block turns into "Order %column% Lines".
  if (const TVELEntity* child = r.GetChildEntity()) {
    Replace(text, "%childquotedqualifiedtablename%", child->GetQuotedQualifiedName());
    Replace(text, "%childnonquotedqualifiedtablename%", child->GetNonQuotedQualifiedName());
    // The qualified name is used here too, unlike in the parent's matching step. Changing it to
    // GetQuotedName() would drop the schema and no longer match the expansion under test.
    Replace(text, "%childquotedsimpletablename%", child->GetQuotedQualifiedName());
    Replace(text, "%childnonquotedsimpletablename%", child->GetNonQuotedName());
    Replace(text, "%childtablename%", child->GetNonQuotedName());
    Replace(text, "%child%", child->GetNonQuotedName());
    Abbreviation(text, "%childtableabbreviation%", "%childabb%", child->Abbreviation);
    std::vector<TVELAttribute*> foreignKeys;
    r.GetFKAttributes(foreignKeys);
    Replace(text, "%childcolumn%", foreignKeys.empty() ? std::string() : foreignKeys.front()->GetName());
  }
  // Stands outside both blocks, so the counter is replaced even if both ends are missing.
  Replace(text, "%counter%", IntToStr(RelationshipCounter(r)));
  return text;
}

// The owner decides which steps apply: a foreign key is expanded as its relationship, a column
// constraint as its attribute, a table constraint with the entity's steps. With any other owner
// the text stays as it is.
void Constraint(std::string& text, const TVELConstraint& constraint) {
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(constraint.Owner)) {
    // The text is the key's name and not the relationship's, so ownName is false and "%relname%"
    // gets a value.
    text = Relationship(*relationship, text, false);
    return;
  }
  if (const auto* attribute = dynamic_cast<const TVELAttribute*>(constraint.Owner)) {
    const TVELEntity* entity = attribute->GetEntity();
    // An attribute's constraint is expanded only if it is a column constraint with exactly one
    // attribute ID and the attribute has an entity; otherwise the whole text stays.
    if (constraint.Level != TVELConstraintLevel::ColumnConstraint || constraint.AttributeIDs.Count() != 1 ||
        entity == nullptr)
      return;
    const auto* target = dynamic_cast<const TVELAttribute*>(
        entity->Attributes.FindByID(StrToIntDef(constraint.AttributeIDs.Get(0), -1)));
    // The text is expanded as if for the attribute, so "%counter%" is the attribute's position and
    // not the constraint's. An ID that finds no attribute leaves the text alone, unlike in
    // EntityConstraint().
    if (target != nullptr) text = Attribute(*target, text);
    return;
  }
  if (const auto* entity = dynamic_cast<const TVELEntity*>(constraint.Owner)) EntityConstraint(text, constraint, *entity);
}

// A null subject, or one of a class without a group, gives the text back unchanged. The tests are
// separate ifs, so an object that matched two classes would go through both groups in this order.
std::string Expand(const TVELNamedObject* subject, std::string text) {
  if (subject == nullptr) return text;
  if (const auto* entity = dynamic_cast<const TVELEntity*>(subject)) EntityNames(text, *entity);
  if (const auto* domain = dynamic_cast<const TVELDomain*>(subject)) Domain(text, *domain);
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(subject))
    text = Relationship(*relationship, text, false);
  if (const auto* trigger = dynamic_cast<const TVELTrigger*>(subject)) Trigger(text, *trigger);
  if (const auto* view = dynamic_cast<const TVELView*>(subject)) View(text, *view);
  if (const auto* attribute = dynamic_cast<const TVELAttribute*>(subject)) text = Attribute(*attribute, text);
  if (const auto* index = dynamic_cast<const TVELIndex*>(subject)) Index(text, *index);
  if (const auto* sequence = dynamic_cast<const TVELSequence*>(subject)) Sequence(text, *sequence);
  if (const auto* constraint = dynamic_cast<const TVELConstraint*>(subject)) Constraint(text, *constraint);
  return text;
}

}  // namespace plain

// Every placeholder some group knows, and a few no group knows.
const std::vector<std::string>& Placeholders() {
  // Built on the first call and then shared. OddTemplates() joins each entry with each other one,
  // so the number of templates grows with the square of this list.
  static const std::vector<std::string> all = {
      "%quotedqualifiedtablename%", "%nonquotedqualifiedtablename%", "%quotedsimpletablename%",
      "%nonquotedsimpletablename%", "%tablename%", "%table%", "%tableabbreviation%", "%tableabb%",
      "%quotedqualifieddomainname%", "%nonquotedqualifieddomainname%", "%quotedsimpledomainname%",
      "%nonquotedsimpledomainname%", "%domainname%", "%quotedqualifiedtriggername%",
      "%nonquotedqualifiedtriggername%", "%quotedsimpletriggername%", "%nonquotedsimpletriggername%",
      "%triggername%", "%trigger%", "%quotedqualifiedviewname%", "%nonquotedqualifiedviewname%",
      "%quotedsimpleviewname%", "%nonquotedsimpleviewname%", "%viewname%", "%view%", "%quotedqualifiedseqname%",
      "%nonquotedqualifiedseqname%", "%quotedsimpleseqname%", "%nonquotedsimpleseqname%", "%seqname%",
      "%counter%", "%column%", "%columnname%", "%quotedqualifiedrelname%", "%nonquotedqualifiedrelname%",
      "%quotedsimplerelname%", "%nonquotedsimplerelname%", "%relname%", "%relationshipname%",
      "%parentquotedqualifiedtablename%", "%parentnonquotedqualifiedtablename%", "%parentquotedsimpletablename%",
      "%parentnonquotedsimpletablename%", "%parenttablename%", "%parent%", "%parenttableabbreviation%",
      "%parentabb%", "%parentcolumn%", "%childquotedqualifiedtablename%", "%childnonquotedqualifiedtablename%",
      "%childquotedsimpletablename%", "%childnonquotedsimpletablename%", "%childtablename%", "%child%",
      "%childtableabbreviation%", "%childabb%", "%childcolumn%",
      // Unknown, and known letters cut short or run on.
      "%unknown%", "%tabl%", "%tablex%", "%%", "%",
  };
  return all;
}

// Odd templates: every placeholder alone, in other letter cases and with
// parts of its "%" missing; every pair of placeholders joined so that their
// "%" meet or are shared; and some written by hand.
std::vector<std::string> OddTemplates() {
  std::vector<std::string> templates = {
      "",
      "plain name",
      "%",
      "%%",
      "%%%",
      "%%table%%",
      "%table%table%",
      "%table%tablename%",
      "%tablename%table%",
      "%table%column%table%",
      "%foo%table%",
      "%%column%%counter%%",
      "%column%name%",
      "%columnname%column%",
      "%tableabb%reviation%",
      "%tableabbreviation%tableabb%",
      "%parentabb%_%parenttableabbreviation%",
      "%childtableabbreviation%%childabb%",
      "%parent%%child%%parent%",
      "%parent%child%",
      "%relname%%relname%%relname%",
      "%child%table%column%",
      "X%%Table%%Y%%COLUMN%%Z",
      "NN_%table%_%column%",
      "PK_%table%",
      "%relname%",
      "%parent%_%child%",
      "FK_%relname%_%counter%",
      "IDX_%table%_%counter%_FK",
      "UQ_%tablename%_%columnname%_%counter%",
  };
  const std::vector<std::string>& all = Placeholders();
  for (const std::string& p : all) {
    templates.push_back(p);
    templates.push_back(UpperCase(p));
    // "%" and "%%" have no letters to vary and are left out of these forms.
    if (p.size() > 2) {
      std::string mixed = p;
      // Raises every second character, starting with the one after the "%": "%table%" becomes
      // "%TaBlE%".
      for (std::size_t i = 1; i < mixed.size(); i += 2) mixed[i] = static_cast<char>(FoldUpper(mixed[i]));
      templates.push_back(mixed);
      templates.push_back("a" + p.substr(1) + "b");  // no opening "%"
      templates.push_back("a" + p.substr(0, p.size() - 1) + "b");  // no closing "%"
    }
  }
  for (const std::string& a : all)
    for (const std::string& b : all) {
      // The loops cover both orders and each entry joined to itself, so the outcome of every step
      // order on neighbouring placeholders is seen.
      templates.push_back(a + b);
      // The closing "%" of the first serves as the opening one of the second.
      if (a.size() > 2 && b.size() > 2) templates.push_back(a + b.substr(1));
    }
  return templates;
}

class NameTemplateSequence : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = NewModel("full");
    // Names and abbreviations that hold "%" and placeholder text, so that
    // inserted values can complete placeholders for later steps.
    orders_ = AddTopObject<TVELEntity>(*model_, "[Order %column% Lines]", "sales");
    // Relationships refer to their ends by ID, so each entity needs one before
    // AddRelationshipBetween() is called for it.
    orders_->ID = model_->NewID();
    orders_->Abbreviation = "%tableabb%";
    customer_ = AddTopObject<TVELEntity>(*model_, "table%", "");
    customer_->ID = model_->NewID();
    customer_->Abbreviation = "C%";
    shop_ = AddTopObject<TVELEntity>(*model_, "SHOP");
    shop_->ID = model_->NewID();
    shop_->Abbreviation = "%child%";

    id_ = Attr(orders_, "ID");
    // A column named "%" can close an open placeholder: "%table%column%" becomes "%table%" in the
    // column step and then "[Order %column% Lines]" in the table step.
    percent_ = Attr(orders_, "%");
    tableColumn_ = Attr(orders_, "%table%");
    customerID_ = Attr(customer_, "%counter%ID");
    Attr(shop_, "SHOP_ID");

    index_ = orders_->AddChild<TVELIndex>(false);
    index_->AddColumn(tableColumn_, "");
    // Left without columns, so that the empty value for "%column%" is covered.
    emptyIndex_ = orders_->AddChild<TVELIndex>(false);

    check_ = orders_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    unique_ = orders_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
    unique_->AttributeIDs.AddAttribute(*percent_);

    intoOrders_ = AddRelationshipBetween(*model_, customer_, orders_);
    // The only pair in the fixture; the column placeholders of the other relationships have an end
    // but no attribute to name.
    intoOrders_->AddPair(customerID_->ID, id_->ID);
    intoOrders_->NameTemplate = "R%parent%_%unknown%_%childabb%";
    fromShop_ = AddRelationshipBetween(*model_, shop_, orders_);
    // As the relationship's own name this gives nothing for "%relname%", then the child's name,
    // and leaves "%table%", which relationships do not know: "Order %column% Lines%table%".
    fromShop_->NameTemplate = "%relname%%child%%table%";
    intoShop_ = AddRelationshipBetween(*model_, orders_, shop_);
    // The parent's abbreviation "%tableabb%" goes between the outer signs, so the name becomes
    // "%%tableabb%%".
    intoShop_->NameTemplate = "%%parenttableabbreviation%%";
    orphan_ = AddRelationshipBetween(*model_, customer_, shop_);
    // Matches no object, so the parent is missing while the child is still found.
    orphan_->ParentObjectID = 9999;

    trigger_ = orders_->AddChild<TVELTrigger>(false);
    trigger_->Name = "[T %trigger%]";
    trigger_->Schema = "sales";
    domain_ = AddTopObject<TVELDomain>(*model_, "[Money%]", "fin");
    view_ = AddTopObject<TVELView>(*model_, "[Open %view%]", "sales");
    sequence_ = AddTopObject<TVELSequence>(*model_, "[No %seqname%]", "sales");
    procedure_ = AddTopObject<TVELProcedure>(*model_, "P%");
  }

  TVELAttribute* Attr(TVELEntity* entity, const std::string& name) {
    TVELAttribute* a = entity->AddChild<TVELAttribute>(false);
    a->Name = name;
    return a;
  }

  // One subject for each path through plain::Expand(), including constraints with each of the
  // three kinds of owner, a class without a group and null. It reads the pointers set in SetUp().
  std::vector<const TVELNamedObject*> Subjects() const {
    return {orders_,
            customer_,
            id_,
            tableColumn_,
            index_,
            emptyIndex_,
            orders_->PKConstraint.get(),
            check_,
            unique_,
            tableColumn_->NotNullConstraint.get(),
            percent_->CheckConstraint.get(),
            intoOrders_->FKConstraint.get(),
            fromShop_->FKConstraint.get(),
            intoOrders_,
            fromShop_,
            intoShop_,
            orphan_,
            trigger_,
            domain_,
            view_,
            sequence_,
            procedure_,
            nullptr};
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* orders_ = nullptr;
  TVELEntity* customer_ = nullptr;
  TVELEntity* shop_ = nullptr;
  TVELAttribute* id_ = nullptr;
  TVELAttribute* percent_ = nullptr;
  TVELAttribute* tableColumn_ = nullptr;
  TVELAttribute* customerID_ = nullptr;
  TVELIndex* index_ = nullptr;
  TVELIndex* emptyIndex_ = nullptr;
  TVELConstraint* check_ = nullptr;
  TVELConstraint* unique_ = nullptr;
  TVELRelationship* intoOrders_ = nullptr;
  TVELRelationship* fromShop_ = nullptr;
  TVELRelationship* intoShop_ = nullptr;
  TVELRelationship* orphan_ = nullptr;
  TVELTrigger* trigger_ = nullptr;
  TVELDomain* domain_ = nullptr;
  TVELView* view_ = nullptr;
  TVELSequence* sequence_ = nullptr;
  TVELProcedure* procedure_ = nullptr;
};

}  // namespace

TEST_F(NameTemplateSequence, EveryClassMatchesThePlainRuleOnOddTemplates) {
  const std::vector<std::string> templates = OddTemplates();
  const std::vector<const TVELNamedObject*> subjects = Subjects();
  int differences = 0;
  for (const TVELNamedObject* subject : subjects)
    for (const std::string& text : templates) {
      const std::string expected = plain::Expand(subject, text);
      const std::string expanded = ExpandNameTemplate(subject, text);
      // The counter rises only on a difference. Messages stop after 20, but counting goes on, so
      // the final check reports the full number.
      if (expanded != expected && ++differences <= 20)
        ADD_FAILURE() << (subject ? subject->ClassName() + " " + subject->Name : "no subject") << ": \"" << text
                      << "\" gave \"" << expanded << "\", expected \"" << expected << "\"";
    }
  EXPECT_EQ(differences, 0);
}

TEST_F(NameTemplateSequence, GroupEntryPointsMatchThePlainRule) {
  const std::vector<std::string> templates = OddTemplates();
  int differences = 0;
  const auto check = [&](const std::string& text, const std::string& expanded, const std::string& expected) {
    if (expanded != expected && ++differences <= 20)
      ADD_FAILURE() << "\"" << text << "\" gave \"" << expanded << "\", expected \"" << expected << "\"";
  };
  // An attribute without an owner takes the early return in plain::Attribute(). Its name is itself
  // a placeholder.
  TVELAttribute loose(nullptr);
  loose.Name = "%column%";
  for (const std::string& text : templates) {
    // Calling the group directly allows ownName to be tried both ways; plain::Expand() passes only
    // false.
    for (const TVELRelationship* r : {intoOrders_, fromShop_, intoShop_, orphan_})
      for (bool ownName : {false, true})
        check(text, TVELNameTemplate::ExpandRelationship(*r, text, ownName), plain::Relationship(*r, text, ownName));
    for (const TVELAttribute* a : {id_, percent_, tableColumn_, customerID_, &loose})
      check(text, TVELNameTemplate::ExpandAttribute(*a, text), plain::Attribute(*a, text));
  }
  EXPECT_EQ(differences, 0);
}

// These results do not depend on namespace plain, so a mistake made in both implementations would
// still show here.
TEST_F(NameTemplateSequence, InsertedValuesFeedLaterSteps) {
  // Pinned cases of the fixture's odd names, worked out by hand.
  struct Case {
    const TVELNamedObject* subject;
    const char* text;
    const char* expanded;
  };
  for (const Case& c : std::vector<Case>{
           // "%tablename%" goes first and brings "%column%", which the
           // entity's group leaves alone.
           {orders_, "%tablename%", "Order %column% Lines"},
           // The attribute's column step comes before its table step: the
           // "%table%" of the column name is then taken for the table.
           {tableColumn_, "%column%", "[Order %column% Lines]"},
           // The column step takes the second "%" of "%table%".
           {id_, "%table%column%", "%tableID"},
           {id_, "%tabLE%%COLUMN%", "[Order %column% Lines]ID"},
           // "%%" is no placeholder; the outer "%" stay.
           {orders_, "%%table%%", "%Order %column% Lines%"},
           // The relationship's own name carries "%" into its key's name,
           // where the child's abbreviation "%tableabb%" is not searched again.
           {intoOrders_->FKConstraint.get(), "%relname%", "Rtable%_%unknown%_%tableabb%"},
       })
    EXPECT_EQ(ExpandNameTemplate(c.subject, c.text), c.expanded) << c.text;
}
