#pragma once
// One XML document bound to a file, for the SDK's build tooling (Android manifests and
// resource files): a root element, a namespace that attribute names are put in, and
// helpers that find or make elements by the value of their "name" attribute.
//
// Documents are parsed by libxml2 without entity substitution, without loading any DTD and
// without network access; a document that carries a document type declaration (where
// entities would be declared) is refused, so no entity, internal or external, is ever
// expanded. Elements are libxml2 nodes (`xmlNode*`), owned by the document.
//
// Not thread safe: one document, one thread.

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fv::QNSDK::Plugin {

// A namespace by its URI ("" is no namespace).
struct XNamespace {
  std::string uri;
  bool operator==(const XNamespace&) const = default;
};

// A document that cannot be read or has an unexpected root.
class XmlException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XMLDoc {
 public:
  using Element = xmlNode*;

  // `filename` is `xmlName` in `path` (made when missing; `xmlName` alone for an empty
  // path). An existing file is loaded: with an empty `rootName` the root is its first
  // element; otherwise the top element must be `rootName` (XmlException "<rootName> is not
  // current root node in xml file" when another one stands there; added when there is
  // none). A missing file starts a document (version 1.0, utf-8, standalone) with a root
  // `rootName` when that is not empty.
  XMLDoc(const std::string& path, const std::string& xmlName, const std::string& rootName,
         const XNamespace& xNamespace);
  ~XMLDoc();
  XMLDoc(const XMLDoc&) = delete;
  XMLDoc& operator=(const XMLDoc&) = delete;

  // The constructor with the file's folder and name.
  static std::unique_ptr<XMLDoc> Load(const std::string& filePath, const std::string& rootName,
                                      const XNamespace& xNamespace);
  // Writes the document to `filename`.
  void Save();

  xmlDoc* Document() const { return m_Doc; }
  // The root, found as the first element when none was set; null for an empty document.
  Element Root();
  const std::string& filename() const { return m_Filename; }

  static const XNamespace& NsAndroid();
  static const XNamespace& NsTools();
  static const XNamespace& NsNone();
  // The cached namespace of a URI.
  static const XNamespace& GetNamespace(const std::string& ns);

  // Adds the namespace declaration `nsAttrName` = `nsAttrValue` (xmlns:<name>) when the
  // element has none of that name.
  void CheckAndAddNamespace(Element rootElement, const std::string& nsAttrName, const std::string& nsAttrValue);
  // The same on the root; without one, an error line "<file>文档没有根标签，无法添加命名空间属性".
  void CheckAndAddNamespace(const std::string& nsAttrName, const std::string& nsAttrValue);

  // The first descendant (or child) `elementName` whose "name" attribute in `ns` is the value.
  Element GetDescendantsOfAttrName(Element parent, const std::string& elementName, const std::string& attrName);
  Element GetElementOfAttrName(Element parent, const std::string& elementName, const std::string& valueOfNameAttr);
  // That child, or a new one carrying the "name" attribute, appended to `parent`.
  Element ElementOfAttrName(Element parent, const std::string& elementName, const std::string& valueOfNameAttr);
  // Sets `attrName` in `ns` on `element` (a null value is the empty text).
  void MakeAttr(Element element, const std::string& attrName, const std::string* attrValue);
  Element AddChild(Element parent, const std::string& elementName);
  // Sets `attrName` (in `ns`) when `attrVal` is not null.
  void SetAttributeValue(Element element, const std::string& attrName, const std::string* attrVal);
  // The attribute `attrName` in `ns`, or null.
  std::unique_ptr<std::string> GetAttributeValue(Element element, const std::string& attrName) const;
  void SetElementValue(Element parent, const std::string& elementName, const std::string& valueOfNameAttr,
                       const std::string& valueOfValueAttr);
  void SetElementInnerValue(Element parent, const std::string& elementName, const std::string& valueOfNameAttr,
                            const std::string* innerValue);

 private:
  xmlNs* NamespaceOn(Element element);
  bool NameMatches(Element element, const std::string& elementName, const std::string& value) const;

  XNamespace m_Ns;
  xmlDoc* m_Doc = nullptr;
  Element m_Root = nullptr;
  std::string m_Filename;
};

}  // namespace fv::QNSDK::Plugin
