/*
 * Builds display objects for the rest of the engine and hands them back as shared pointers,
 * already placed in a parent group when one is given. Each factory method sets an object's
 * position before inserting it, so the group never receives a half-placed object. Pictures take a
 * longer path: candidate files are resolved through the file lookup and probed for decoding before
 * the object is made. The services are held by reference, so they must outlive the factory.
 */
#include "display_factory.h"

namespace engine {

namespace {

// "images/a.png" with "@2x" -> "images/a@2x.png" (the suffix goes before the extension of
// the last path component; a name without one gets it at the end).
std::string withSuffix(const std::string& name, const std::string& suffix) {
    // The slash is needed to tell an extension from a dot in a directory name: "v1.2/icon" has its
    // last dot before the slash, so "@2x" goes at the end, giving "v1.2/icon@2x".
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// A null parent is allowed: the object then belongs to no group, and the returned pointer is what
// keeps it alive.
void attach(Group* parent, const ObjectPtr& obj) {
    if (parent) parent->insert(obj);
}

}  // namespace

DisplayFactory::DisplayFactory(Files& files, const ContentArea& area, TextMeasurer& measurer, ImageProbe& probe,
                               std::function<void(const std::string&)> console)
    : m_files(files), m_area(area), m_measurer(measurer), m_probe(probe), m_console(std::move(console)) {}

std::shared_ptr<Group> DisplayFactory::newGroup(Group* parent) {
    auto g = std::make_shared<Group>();
    attach(parent, g);
    return g;
}

std::shared_ptr<Image> DisplayFactory::newImage(Group* parent, const std::string& file, double width, double height,
                                                BaseDir base) {
    std::string plain = m_files.pathForFile(file, base);
    std::string chosen;
    // The sharpest variant the content scale asks for, falling back step by step.
    std::string suffix = m_area.imageSuffix();
    // With "@4x" the order tried is "@4x", "@2x", plain; with "@2x" it is "@2x", plain; any other
    // suffix goes straight to the plain file.
    if (suffix == "@4x") {
        std::string p = m_files.pathForFile(withSuffix(file, "@4x"), base);
        if (m_probe.canDecode(p)) chosen = p;
    }
    if (chosen.empty() && (suffix == "@4x" || suffix == "@2x")) {
        std::string p = m_files.pathForFile(withSuffix(file, "@2x"), base);
        if (m_probe.canDecode(p)) chosen = p;
    }
    if (chosen.empty() && m_probe.canDecode(plain)) chosen = plain;
    bool loaded = !chosen.empty();
    if (!loaded && m_console) m_console("Image could not be loaded: " + file);
    // On failure the object still gets the plain path and the asked size, with loaded false, so
    // callers never receive null.
    auto img = std::make_shared<Image>(file, loaded ? chosen : plain, width, height, loaded);
    attach(parent, img);
    return img;
}

std::shared_ptr<Text> DisplayFactory::newText(Group* parent, const std::string& text, double x, double y,
                                              const std::string& font, double size, double wrapWidth, TextAlign align) {
    auto t = std::make_shared<Text>(&m_measurer, text, font, size, wrapWidth, align);
    t->x = x;
    t->y = y;
    attach(parent, t);
    return t;
}

std::shared_ptr<EmbossedText> DisplayFactory::newEmbossedText(Group* parent, const std::string& text, double x,
                                                              double y, const std::string& font, double size,
                                                              double wrapWidth, TextAlign align) {
    auto t = std::make_shared<EmbossedText>(&m_measurer, text, font, size, wrapWidth, align);
    t->x = x;
    t->y = y;
    attach(parent, t);
    return t;
}

std::shared_ptr<Rect> DisplayFactory::newRect(Group* parent, double x, double y, double width, double height) {
    auto r = std::make_shared<Rect>(width, height);
    r->x = x;
    r->y = y;
    attach(parent, r);
    return r;
}

std::shared_ptr<RoundedRect> DisplayFactory::newRoundedRect(Group* parent, double x, double y, double width,
                                                            double height, double radius) {
    auto r = std::make_shared<RoundedRect>(width, height, radius);
    r->x = x;
    r->y = y;
    attach(parent, r);
    return r;
}

}  // namespace engine
