#pragma once
// The modules a scene may take in its Modules, declared once for every scene header (each
// scene's .cpp includes the headers of the modules it calls).
namespace engine {
class Engine;
class SceneManager;
}  // namespace engine
namespace kit {
class Buttons;
class Fonts;
class Popups;
class Screen;
class Sounds;
class StringExtensions;
class Toast;
class Utils;
class UtilsRandom;
class WrappedText;
}  // namespace kit
namespace quibbly {

class Ads;
class Analytics;
class CheckboxModule;
class DeviceProfile;
class FbApprequestsPopup;
class FbAskfriendsPopup;
class FbPics;
class FbUtils;
class GamenetworkUtils;
class Globals;
class HeartDisplay;
class Leaderboard;
class LieCatalogue;
class Ltv;
class PersonStore;
class PopupFriendsMenu;
class PopupInstructionsPlaying;
class PopupInstructionsTemplate;
class PopupOol;
class PopupShare;
struct Question;
class QuestionStore;
class Rating;
class ServerRequests;
class Sharing;
class TemplateStore;
}  // namespace quibbly
