// URL detection as a table of texts against the URLs found in them, and the
// link at a cell of a screen: OSC 8 cells, URLs joined across soft wraps.
#include "control/text/url_detection.h"

#include "core/parser.h"
#include "core/screen.h"
#include "control/text/terminal_link.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using vesper::TextPosition;

std::vector<QString> urlsIn(const QString &text)
{
    std::vector<QString> out;
    for (const vesper::UrlSpan &s : vesper::findUrls(text))
        out.push_back(text.mid(s.start, s.length));
    return out;
}

TEST(UrlDetection, FindsUrlsInText)
{
    const struct {
        const char16_t *text;
        std::vector<QString> urls;
    } cases[] = {
        {u"see https://example.org/a?b=1#c now", {"https://example.org/a?b=1#c"}},
        {u"HTTP://X.ORG and file:///tmp/a.txt", {"HTTP://X.ORG", "file:///tmp/a.txt"}},
        {u"mailto:someone@example.org.", {"mailto:someone@example.org"}},
        {u"(see http://a.b/c).", {"http://a.b/c"}},                    // the ')' closes nothing inside
        {u"http://a.b/wiki/X_(y))", {"http://a.b/wiki/X_(y)"}},        // one ')' closes the '(' inside
        {u"[http://a.b/[1]]", {"http://a.b/[1]"}},
        {u"<http://a.b/>,", {"http://a.b/"}},
        {u"'http://a.b/c' \"https://d.e\"", {"http://a.b/c", "https://d.e"}},
        {u"http://a.b/x?!;:,", {"http://a.b/x"}},                      // trailing punctuation, however much
        {u"http://a.b/x.y,z", {"http://a.b/x.y,z"}},                   // inside the URL it stays
        {u"http://a.b\u3000next", {"http://a.b"}},                     // any whitespace ends it
        {u"http://a.b/\u4e2d\u6587 x", {"http://a.b/\u4e2d\u6587"}},
        {u"http://a.b\x01x", {"http://a.b"}},                          // a control character ends it
        {u"http://a.bhttp://c.d", {"http://a.bhttp://c.d"}},          // glued: one URL
        {u"xhttp://a.b ahttps://c", {}},                               // glued to a word before it
        {u"ftp://a.b ssh://c javascript:alert(1) data:x", {}},        // schemes not offered
        {u"http:// mailto: https://", {}},                             // nothing after the scheme
        {u"http://)", {}},
        {u"", {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(urlsIn(text), c.urls) << text.toStdString();
    }
    // urlAt: the span holding a unit, none around it.
    const QString text = "go http://a.b now";
    EXPECT_EQ(vesper::urlAt(text, 3), (vesper::UrlSpan{3, 10}));
    EXPECT_EQ(vesper::urlAt(text, 12), (vesper::UrlSpan{3, 10}));
    EXPECT_EQ(vesper::urlAt(text, 13).length, 0);
    EXPECT_EQ(vesper::urlAt(text, 2).length, 0);
}

// A link is offered only as a strict URL of a known scheme with no hidden
// character, a file: URL only for this machine; its tooltip shows the
// delivered URL in ASCII with the host in ACE form.
TEST(UrlDetection, OffersOnlyUrlsThatShowWhatTheyDeliver)
{
    const struct {
        QString text;
        const char *shown; // nullptr: not offered
    } cases[] = {
        {"https://a.b/", "https://a.b/"},
        {"FILE:///etc/hosts", "file:///etc/hosts"},
        {"file://localhost/tmp/x", "file://localhost/tmp/x"},
        {"file://server.example/share/x", nullptr},                      // another machine
        {"mailto:x@y", "mailto:x@y"},
        {"http://user:secret@a.b/", "http://user@a.b/"},                 // the password is not shown
        {"ssh://a.b", nullptr}, {"javascript:x", nullptr}, {"https://", nullptr}, {"", nullptr},
        {"https://a\x1b.b", nullptr}, {"https://a\x7f", nullptr}, {u"https://a\u0085b"_s, nullptr},
        {"https://a b/", nullptr},                                        // a space: no valid URL
        {"http://evil.example\\@example.org/", nullptr},                // which host? none
        {"http://a.b/%zz", nullptr},
        {u"https://a\u202eb/"_s, nullptr},                               // bidi override in the host
        {u"http://x/\u202egnp.exe"_s, nullptr},                          // ... in the path
        {u"http://x/a\u200bb"_s, nullptr},                               // zero-width space
        {u"http://x/a\U000E0041"_s, nullptr},                            // a tag character
        {"http://xn--pple-43d.com/a", "http://xn--pple-43d.com/a"},     // ACE stays ACE
        {u"http://\u0430pple.com/"_s, "http://xn--pple-43d.com/"},      // a homograph shows as ACE
        {u"https://m\u00fcnchen.de/\u00fc"_s, "https://xn--mnchen-3ya.de/%C3%BC"},
        {"http://x/%E2%80%AEgnp.exe", "http://x/%E2%80%AEgnp.exe"},     // encoded it stays encoded
        {"http://x/a%20b", "http://x/a%20b"},
    };
    for (const auto &c : cases) {
        const std::optional<QUrl> url = vesper::offeredUrl(c.text);
        ASSERT_EQ(url.has_value(), c.shown != nullptr) << c.text.toStdString();
        if (url) {
            EXPECT_TRUE(url->isValid());
            EXPECT_EQ(vesper::displayedUrl(*url).toStdString(), c.shown);
        }
    }
    // This machine's own name is a local host.
    const QString here = QSysInfo::machineHostName();
    if (QUrl("file://" + here + "/", QUrl::StrictMode).isValid() && !here.isEmpty()) {
        EXPECT_TRUE(vesper::offeredUrl(QString("file://" + here.toUpper() + "/tmp/x")));
    }
}

// Screens 10 columns wide: the link at a cell, its URL and the cells it covers.
TEST(TerminalLink, FoundAtEachOfItsCells)
{
    const struct {
        const char *bytes;
        int line, column;           // the cell asked about
        const char *url;            // nullptr: none
        TextPosition start, end;    // cells covered, end exclusive
    } cases[] = {
        {"go http://a.b/cdefgh x", 1, 2, "http://a.b/cdefgh", {0, 3}, {1, 10}}, // wrapped
        {"go http://a.b/cdefgh x", 0, 3, "http://a.b/cdefgh", {0, 3}, {1, 10}},
        {"go http://a.b/cdefgh x", 2, 0, nullptr, {}, {}},
        {"go http://\r\na.b", 1, 1, nullptr, {}, {}},          // a line feed is no wrap
        {"go http:/\r\n/a.b", 0, 4, nullptr, {}, {}},
        {"a \x1b]8;;https://x.y/\x1b\\link\x1b]8;;\x1b\\ b", 0, 4, "https://x.y/", {0, 2}, {0, 6}},
        {"a \x1b]8;;https://x.y/\x1b\\link\x1b]8;;\x1b\\ b", 0, 6, nullptr, {}, {}},
        {"\x1b]8;;https://x.y/\x1b\\0123456789ab\x1b]8;;\x1b\\", 1, 1, "https://x.y/", {0, 0}, {1, 2}},
        {"\x1b]8;;ssh://x.y/\x1b\\link\x1b]8;;\x1b\\", 0, 1, nullptr, {}, {}}, // scheme not offered
        {"\x1b]8;;https://x.y/\x1b\\ http://z \x1b]8;;\x1b\\", 0, 4, "https://x.y/", {0, 0}, {0, 10}},
    };
    for (const auto &c : cases) {
        vesper::Screen screen(10, 3, 0);
        vesper::Parser parser(screen);
        parser.feed(c.bytes, std::int64_t(std::strlen(c.bytes)));
        const int top = screen.viewTopLine();
        const auto link = vesper::linkAtCell(screen, top + c.line, c.column);
        ASSERT_EQ(link.has_value(), c.url != nullptr) << c.bytes << " @" << c.line << "," << c.column;
        if (!link)
            continue;
        EXPECT_EQ(link->url.toString().toStdString(), c.url);
        EXPECT_EQ(link->start, (TextPosition{top + c.start.line, c.start.column})) << c.bytes;
        EXPECT_EQ(link->end, (TextPosition{top + c.end.line, c.end.column})) << c.bytes;
    }
}

// In a paragraph far longer than the lookup window, a URL as long as the
// limit is found from either end; one unit more and it is not offered.
TEST(TerminalLink, LongParagraphsAreReadAroundTheCell)
{
    for (const int length : {vesper::kMaxDetectedUrlUnits, vesper::kMaxDetectedUrlUnits + 1}) {
        vesper::Screen screen(100, 60, 1000);
        vesper::Parser parser(screen);
        const std::string bytes = std::string(50000, 'a') + " http://a.b/" + std::string(std::size_t(length) - 11, 'c') + " end";
        parser.feed(bytes.data(), std::int64_t(bytes.size()));
        ASSERT_EQ(screen.firstLine(), 0);
        const int first = 50001;
        const int last = first + length - 1;
        for (const int unit : {first, last}) {
            const auto link = vesper::linkAtCell(screen, unit / 100, unit % 100);
            ASSERT_EQ(link.has_value(), length == vesper::kMaxDetectedUrlUnits) << length;
            if (!link)
                continue;
            EXPECT_EQ(link->url.toString().size(), length);
            EXPECT_EQ(link->start, (TextPosition{first / 100, first % 100}));
            EXPECT_EQ(link->end, (TextPosition{last / 100, last % 100 + 1}));
        }
    }
}

} // namespace
