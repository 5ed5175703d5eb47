/*
 * Loads or starts a libxml2 tree for one file, edits it in memory and writes it back on Save;
 * until then the XML file itself is unchanged. Attribute reads and writes go through the
 * document's one namespace, so the same calls handle android:name in a manifest and plain name in
 * a resource file. The setters build on a find-or-add lookup by that "name" attribute, which makes
 * repeated calls update an element instead of adding another. Elements handed out point into the
 * tree and are valid only while the document lives.
 */
#include "sdk_core/buildtools/xml_doc.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <filesystem>
#include <mutex>

#include "platform/core/console.h"

namespace fv::QNSDK::Plugin {

namespace fs = std::filesystem;

namespace {

// Borrows the string's buffer: the pointer is valid only while `text` lives and is unchanged.
const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
// Null becomes the empty text, so a default namespace declaration, which has no prefix, compares
// as "".
std::string S(const xmlChar* text) { return text ? std::string(reinterpret_cast<const char*>(text)) : std::string(); }

// libxml2 writes its own messages to standard error unless told otherwise; ours are thrown.
void QuietErrors(void*, const char*, ...) {}

// Returns a tree the caller must free with xmlFreeDoc, or throws. XML_PARSE_NOBLANKS drops the old
// indentation, which lets Save indent the tree afresh.
xmlDoc* ParseFile(const std::string& filename) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { xmlSetGenericErrorFunc(nullptr, QuietErrors); });
  xmlParserCtxt* context = xmlNewParserCtxt();
  if (context == nullptr) throw XmlException("XML: out of memory");
  // No XML_PARSE_NOENT (entities stay unexpanded), no XML_PARSE_DTDLOAD, no network.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
  xmlDoc* doc = xmlCtxtReadFile(context, filename.c_str(), nullptr, options);
  std::string error;
  if (doc == nullptr) {
    // The error record belongs to the context, so its message is copied before the context is
    // freed.
    const xmlError* last = xmlCtxtGetLastError(context);
    error = last && last->message ? last->message : "unreadable";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
  }
  xmlFreeParserCtxt(context);
  if (doc == nullptr) throw XmlException("XML file " + filename + " cannot be read: " + error);
  // Even a bare <!DOCTYPE manifest> creates an internal subset and is refused. The tree is freed
  // here because no XMLDoc owns it yet.
  if (doc->intSubset != nullptr || doc->extSubset != nullptr) {
    xmlFreeDoc(doc);
    throw XmlException("XML file " + filename + " has a document type declaration, which is not accepted");
  }
  return doc;
}

// Starts at `node` itself and follows its siblings past comments, text and processing
// instructions; passing node->next steps to the next element.
xmlNode* FirstElement(xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) return node;
  }
  return nullptr;
}

// Entries of a std::map do not move on insertion, so the references GetNamespace returns stay
// valid as more URIs are added.
std::map<std::string, XNamespace>& NamespaceCache() {
  static std::map<std::string, XNamespace> cache;
  return cache;
}

// The prefix a declaration made for an undeclared namespace gets.
const char* PrefixFor(const std::string& uri) {
  if (uri == "http://schemas.android.com/apk/res/android") return "android";
  if (uri == "http://schemas.android.com/tools") return "tools";
  return "p1";
}

}  // namespace

XMLDoc::XMLDoc(const std::string& path, const std::string& xmlName, const std::string& rootName,
               const XNamespace& xNamespace)
    : m_Ns(xNamespace) {
  if (path.empty()) {
    m_Filename = xmlName;
  } else {
    fs::create_directories(path);
    m_Filename = (fs::path(path) / xmlName).string();
  }
  if (fs::exists(m_Filename)) {
    m_Doc = ParseFile(m_Filename);
    xmlNode* top = FirstElement(m_Doc->children);
    if (rootName.empty()) {
      m_Root = top;
      return;
    }
    for (xmlNode* node = top; node != nullptr; node = FirstElement(node->next)) {
      // libxml2 keeps the local name here, so a prefix on the root does not affect the match.
      if (S(node->name) == rootName) {
        m_Root = node;
        return;
      }
    }
    if (top != nullptr) {
      // A constructor that throws does not run the destructor, so the tree has to be freed by
      // hand.
      xmlFreeDoc(m_Doc);
      m_Doc = nullptr;
      throw XmlException(rootName + " is not current root node in xml file");
    }
    m_Root = xmlNewDocNode(m_Doc, nullptr, X(rootName), nullptr);
    xmlDocSetRootElement(m_Doc, m_Root);
    return;
  }
  m_Doc = xmlNewDoc(BAD_CAST "1.0");
  // xmlFreeDoc frees this field, so it must be a heap copy and not the literal.
  m_Doc->encoding = xmlStrdup(BAD_CAST "utf-8");
  m_Doc->standalone = 1;
  if (!rootName.empty()) {
    m_Root = xmlNewDocNode(m_Doc, nullptr, X(rootName), nullptr);
    xmlDocSetRootElement(m_Doc, m_Root);
  }
}

XMLDoc::~XMLDoc() {
  if (m_Doc != nullptr) xmlFreeDoc(m_Doc);
}

// A missing file is no error: its folder is made and a new document started. A path with a folder
// is made absolute, so a later change of working directory does not redirect Save; a bare file
// name stays relative.
std::unique_ptr<XMLDoc> XMLDoc::Load(const std::string& filePath, const std::string& rootName,
                                     const XNamespace& xNamespace) {
  const fs::path file(filePath);
  const std::string folder = file.has_parent_path() ? fs::absolute(file.parent_path()).string() : std::string();
  return std::make_unique<XMLDoc>(folder, file.filename().string(), rootName, xNamespace);
}

void XMLDoc::Save() {
  if (xmlSaveFormatFileEnc(m_Filename.c_str(), m_Doc, "utf-8", 1) < 0) {
    throw XmlException("XML file " + m_Filename + " cannot be written");
  }
}

XMLDoc::Element XMLDoc::Root() {
  // Covers a document started without a root name, where the root may be added later through
  // Document().
  if (m_Root == nullptr && m_Doc != nullptr) m_Root = FirstElement(m_Doc->children);
  return m_Root;
}

const XNamespace& XMLDoc::GetNamespace(const std::string& ns) {
  auto& cache = NamespaceCache();
  auto it = cache.find(ns);
  if (it == cache.end()) it = cache.emplace(ns, XNamespace{ns}).first;
  return it->second;
}
const XNamespace& XMLDoc::NsAndroid() { return GetNamespace("http://schemas.android.com/apk/res/android"); }
const XNamespace& XMLDoc::NsTools() { return GetNamespace("http://schemas.android.com/tools"); }
const XNamespace& XMLDoc::NsNone() { return GetNamespace(""); }

void XMLDoc::CheckAndAddNamespace(Element rootElement, const std::string& nsAttrName, const std::string& nsAttrValue) {
  if (rootElement == nullptr) return;
  for (xmlNs* ns = rootElement->nsDef; ns != nullptr; ns = ns->next) {
    // Only the prefix is compared, and only among this element's own declarations; a prefix
    // already bound to another URI keeps it.
    if (S(ns->prefix) == nsAttrName) return;
  }
  xmlNewNs(rootElement, X(nsAttrValue), X(nsAttrName));
}

void XMLDoc::CheckAndAddNamespace(const std::string& nsAttrName, const std::string& nsAttrValue) {
  Element root = Root();
  if (root == nullptr) {
    platform::Console::Error(m_Filename + "文档没有根标签，无法添加命名空间属性");
    return;
  }
  CheckAndAddNamespace(root, nsAttrName, nsAttrValue);
}

// Gives the declaration that attributes of `element` are tied to; null means a plain attribute. In
// a new document using the Android URI, the first attribute written declares xmlns:android on the
// root, and later ones find that declaration because the root's scope covers the elements below.
xmlNs* XMLDoc::NamespaceOn(Element element) {
  if (m_Ns.uri.empty()) return nullptr;
  if (xmlNs* found = xmlSearchNsByHref(m_Doc, element, X(m_Ns.uri))) return found;
  // Undeclared: declare it on the root, as a serializer would.
  Element root = Root() != nullptr ? Root() : element;
  return xmlNewNs(root, X(m_Ns.uri), BAD_CAST PrefixFor(m_Ns.uri));
}

// Null means the attribute is absent; an attribute that is present but empty gives an empty
// string. libxml2 allocates the value, so it is copied and released with xmlFree.
std::unique_ptr<std::string> XMLDoc::GetAttributeValue(Element element, const std::string& attrName) const {
  if (element == nullptr) return nullptr;
  xmlChar* value = m_Ns.uri.empty() ? xmlGetNoNsProp(element, X(attrName)) : xmlGetNsProp(element, X(attrName), X(m_Ns.uri));
  if (value == nullptr) return nullptr;
  auto text = std::make_unique<std::string>(S(value));
  xmlFree(value);
  return text;
}

bool XMLDoc::NameMatches(Element element, const std::string& elementName, const std::string& value) const {
  if (element->type != XML_ELEMENT_NODE || S(element->name) != elementName) return false;
  // "name" is looked up in the document's namespace: with NsNone, <string name="a"> matches "a",
  // but with NsAndroid it does not.
  const auto name = GetAttributeValue(element, "name");
  return name && *name == value;
}

// `attrName` is the wanted value of the "name" attribute. The search runs in document order,
// testing a child, then all below it, then the next sibling; `parent` itself is not tested.
XMLDoc::Element XMLDoc::GetDescendantsOfAttrName(Element parent, const std::string& elementName,
                                                 const std::string& attrName) {
  if (parent == nullptr) return nullptr;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (NameMatches(child, elementName, attrName)) return child;
    if (Element found = GetDescendantsOfAttrName(child, elementName, attrName)) return found;
  }
  return nullptr;
}

// Looks at direct children only: an activity inside application is not found from manifest.
XMLDoc::Element XMLDoc::GetElementOfAttrName(Element parent, const std::string& elementName,
                                             const std::string& valueOfNameAttr) {
  if (parent == nullptr) return nullptr;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (NameMatches(child, elementName, valueOfNameAttr)) return child;
  }
  return nullptr;
}

// A null parent gives null: the lookup, xmlNewChild and MakeAttr each let it pass, so the setters
// built on this do nothing.
XMLDoc::Element XMLDoc::ElementOfAttrName(Element parent, const std::string& elementName,
                                          const std::string& valueOfNameAttr) {
  if (Element found = GetElementOfAttrName(parent, elementName, valueOfNameAttr)) return found;
  Element made = AddChild(parent, elementName);
  MakeAttr(made, "name", &valueOfNameAttr);
  return made;
}

void XMLDoc::MakeAttr(Element element, const std::string& attrName, const std::string* attrValue) {
  if (element == nullptr) return;
  const std::string value = attrValue ? *attrValue : std::string();
  // Replaces the value when the attribute already exists in that namespace.
  xmlSetNsProp(element, NamespaceOn(element), X(attrName), X(value));
}

XMLDoc::Element XMLDoc::AddChild(Element parent, const std::string& elementName) {
  // With a null namespace argument, xmlNewChild gives the child its parent's namespace.
  return xmlNewChild(parent, nullptr, X(elementName), nullptr);
}

void XMLDoc::SetAttributeValue(Element element, const std::string& attrName, const std::string* attrVal) {
  // Null leaves the attribute as it was, whereas MakeAttr would write an empty one.
  if (attrVal != nullptr) MakeAttr(element, attrName, attrVal);
}

void XMLDoc::SetElementValue(Element parent, const std::string& elementName, const std::string& valueOfNameAttr,
                             const std::string& valueOfValueAttr) {
  MakeAttr(ElementOfAttrName(parent, elementName, valueOfNameAttr), "value", &valueOfValueAttr);
}

void XMLDoc::SetElementInnerValue(Element parent, const std::string& elementName, const std::string& valueOfNameAttr,
                                  const std::string* innerValue) {
  if (innerValue == nullptr) return;
  Element element = ElementOfAttrName(parent, elementName, valueOfNameAttr);
  // xmlNodeSetContent reads its input as markup text with entity references, so "Q&A" has to go in
  // as "Q&amp;A" to be stored as "Q&A". The call replaces all earlier content of the element,
  // child elements included.
  xmlChar* escaped = xmlEncodeSpecialChars(m_Doc, X(*innerValue));
  xmlNodeSetContent(element, escaped);
  xmlFree(escaped);
}

}  // namespace fv::QNSDK::Plugin
