#pragma once
// Factories for display objects. Images are looked up in the resources directory (or the
// documents directory for downloaded pictures), preferring the "@2x"/"@4x" variant that
// the content scale calls for; a missing or undecodable picture gives one console line
// naming the file and an empty object of the asked size. Fonts are registered by family
// name; "" is the system font.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content_area.h"
#include "display.h"
#include "files.h"

namespace engine {

// Backend service that decodes picture headers (and caches pictures for drawing).
class ImageProbe {
public:
    virtual ~ImageProbe() = default;
    // True when the file exists and decodes as a picture.
    virtual bool canDecode(const std::string& fullPath) = 0;
};

class DisplayFactory {
public:
    DisplayFactory(Files& files, const ContentArea& area, TextMeasurer& measurer, ImageProbe& probe,
                   std::function<void(const std::string&)> console);

    std::shared_ptr<Group> newGroup(Group* parent = nullptr);
    std::shared_ptr<Image> newImage(Group* parent, const std::string& file, double width, double height,
                                    BaseDir base = BaseDir::resources);
    std::shared_ptr<Text> newText(Group* parent, const std::string& text, double x, double y, const std::string& font,
                                  double size, double wrapWidth = 0, TextAlign align = TextAlign::left);
    std::shared_ptr<EmbossedText> newEmbossedText(Group* parent, const std::string& text, double x, double y,
                                                  const std::string& font, double size, double wrapWidth = 0,
                                                  TextAlign align = TextAlign::left);
    // x, y is the centre (anchors 0.5, 0.5), as for every object.
    std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double width, double height);
    std::shared_ptr<RoundedRect> newRoundedRect(Group* parent, double x, double y, double width, double height,
                                                double radius);

    TextMeasurer& measurer() { return m_measurer; }
    const ContentArea& area() const { return m_area; }

private:
    Files& m_files;
    const ContentArea& m_area;
    TextMeasurer& m_measurer;
    ImageProbe& m_probe;
    std::function<void(const std::string&)> m_console;
};

}  // namespace engine
