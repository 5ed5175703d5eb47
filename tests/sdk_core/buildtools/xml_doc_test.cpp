/*
 * Creates, edits and saves XML documents in a temporary folder, then compares the saved text or
 * the error raised. A document is opened with the root name it should have and the namespace its
 * attributes belong to, its nodes are changed in memory, and Save writes the tree out for the test
 * to read back. Elements are found by their name attribute, which lets the same call either update
 * an entry or add it. Input that cannot be accepted raises XmlException while the document is
 * being opened.
 */
#include "sdk_core/buildtools/xml_doc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/console.h"
#include "tests/support/temp_dir.h"

namespace fv::QNSDK::Plugin {
namespace {

class XMLDocTest : public ::testing::Test {
 protected:
  XMLDocTest() { platform::Console::SetEcho(false); }
  test::TempDir m_Dir;
};

// A missing file saves as the declaration and the root alone; the folder is made.
TEST_F(XMLDocTest, NewDocumentSavesDeclarationAndRoot) {
  // For a missing file the root name says what to create; for an existing one it is the name the
  // root must already have.
  auto doc = XMLDoc::Load((m_Dir / "res/values/strings.xml").string(), "resources", XMLDoc::NsNone());
  doc->Save();
  EXPECT_EQ(test::TempDir::Read(m_Dir / "res/values/strings.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<resources/>\n");
}

// Elements are found or made by their "name" attribute, once; values and texts are set.
TEST_F(XMLDocTest, ElementsByNameAttributeAreMadeOnce) {
  XMLDoc doc(m_Dir.path().string(), "strings.xml", "resources", XMLDoc::NsNone());
  XMLDoc::Element root = doc.Root();
  XMLDoc::Element first = doc.ElementOfAttrName(root, "string", "app_name");
  // The lookup comes before the creation, so asking twice returns the same node and the saved file
  // holds one string element.
  EXPECT_EQ(doc.ElementOfAttrName(root, "string", "app_name"), first);
  const std::string inner = "Fern & Vale <3";
  // The two setters differ: SetElementInnerValue writes the text between the tags, SetElementValue
  // writes an attribute called value. The text is passed raw, and saving escapes the ampersand and
  // the angle bracket.
  doc.SetElementInnerValue(root, "string", "app_name", &inner);
  doc.SetElementValue(root, "integer", "count", "4");
  doc.SetAttributeValue(first, "translatable", nullptr);  // null: unchanged
  // Null here means that the attribute is absent, which also proves that the call above did not
  // create an empty one.
  EXPECT_EQ(doc.GetAttributeValue(first, "translatable"), nullptr);
  XMLDoc::Element group = doc.AddChild(root, "group");
  // The item sits one level down, inside the group, to separate the two lookups: the one for
  // descendants finds it from the root, the other does not.
  doc.ElementOfAttrName(group, "item", "deep");
  EXPECT_NE(doc.GetDescendantsOfAttrName(root, "item", "deep"), nullptr);
  EXPECT_EQ(doc.GetElementOfAttrName(root, "item", "deep"), nullptr);  // children only
  doc.Save();
  // The whole file is compared, which also fixes the two-space indentation and that elements
  // appear in the order they were added.
  EXPECT_EQ(test::TempDir::Read(m_Dir / "strings.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
            "<resources>\n"
            "  <string name=\"app_name\">Fern &amp; Vale &lt;3</string>\n"
            "  <integer name=\"count\" value=\"4\"/>\n"
            "  <group>\n"
            "    <item name=\"deep\"/>\n"
            "  </group>\n"
            "</resources>\n");
}

// Attribute names go in the document's namespace (the manifest's android prefix).
TEST_F(XMLDocTest, AttributesUseTheNamespace) {
  m_Dir.Write("AndroidManifest.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\"p\">"
              "<application><meta-data android:name=\"k\" android:value=\"old\"/></application></manifest>");
  auto doc = XMLDoc::Load((m_Dir / "AndroidManifest.xml").string(), "manifest", XMLDoc::NsAndroid());
  XMLDoc::Element app = doc->GetDescendantsOfAttrName(doc->Root(), "application", "");
  EXPECT_EQ(app, nullptr);  // it has no android:name
  // The manifest above is written without whitespace before the application element; otherwise the
  // root's first child could be a text node.
  xmlNode* application = doc->Root()->children;
  // The entry k exists, so its value is replaced in place; k2 does not, so a new element is added
  // with both attributes carrying the android prefix.
  doc->SetElementValue(application, "meta-data", "k", "new");
  doc->SetElementValue(application, "meta-data", "k2", "v2");
  doc->CheckAndAddNamespace("tools", XMLDoc::NsTools().uri);
  doc->CheckAndAddNamespace("tools", "http://other");  // present: unchanged
  doc->Save();
  const std::string text = test::TempDir::Read(m_Dir / "AndroidManifest.xml");
  EXPECT_THAT(text, ::testing::HasSubstr("<meta-data android:name=\"k\" android:value=\"new\"/>"));
  EXPECT_THAT(text, ::testing::HasSubstr("<meta-data android:name=\"k2\" android:value=\"v2\"/>"));
  EXPECT_THAT(text, ::testing::HasSubstr("xmlns:tools=\"http://schemas.android.com/tools\""));
  // Addresses are compared: looking a known URI up returns the one shared namespace object, not an
  // equal copy.
  EXPECT_EQ(&XMLDoc::GetNamespace(XMLDoc::NsAndroid().uri), &XMLDoc::NsAndroid());
}

// The wrong root element is an error; no root at all gets one.
TEST_F(XMLDocTest, WrongRootIsAnError) {
  m_Dir.Write("a.xml", "<other/>");
  try {
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too; it starts
    // with the root name that was asked for.
    XMLDoc doc(m_Dir.path().string(), "a.xml", "manifest", XMLDoc::NsNone());
    FAIL() << "no error";
  } catch (const XmlException& e) {
    EXPECT_STREQ(e.what(), "manifest is not current root node in xml file");
  }
  // An empty root name switches the check off, so the same file opens with whatever root it has.
  XMLDoc any(m_Dir.path().string(), "a.xml", "", XMLDoc::NsNone());
  ASSERT_NE(any.Root(), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(any.Root()->name), "other");
}

// Entities are never expanded: a document type declaration (external or internal entities)
// is refused, and so is text that is no XML.
TEST_F(XMLDocTest, DocumentTypeDeclarationsAndEntitiesAreRefused) {
  // The three inputs are an entity that would pull in another file's content, entities nested so
  // that b expands to a three times over, and tags that do not match. All raise the same exception
  // type, so callers need only one handler.
  const std::string secret = m_Dir.Write("secret.txt", "TOP-SECRET").string();
  m_Dir.Write("external.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret +
                                  "\">]>\n<r>&x;</r>");
  m_Dir.Write("billion.xml", "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r>&b;</r>");
  m_Dir.Write("broken.xml", "<r><unclosed></r>");
  for (const char* name : {"external.xml", "billion.xml", "broken.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(XMLDoc(m_Dir.path().string(), name, "r", XMLDoc::NsNone()), XmlException);
  }
}

TEST_F(XMLDocTest, NamespaceOnADocumentWithoutRootIsAnErrorLine) {
  platform::ConsoleCapture capture;
  // With no file and no root name to create one from, the document stays without a root. Adding a
  // namespace then logs a single line that starts with the file's path, instead of throwing.
  XMLDoc doc("", (m_Dir / "none.xml").string(), "", XMLDoc::NsNone());
  doc.CheckAndAddNamespace("tools", XMLDoc::NsTools().uri);
  EXPECT_THAT(capture.Messages(platform::LogType::Error),
              ::testing::ElementsAre((m_Dir / "none.xml").string() + "文档没有根标签，无法添加命名空间属性"));
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
