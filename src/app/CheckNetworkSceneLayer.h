#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ConnectErrorDlgLayer.h"
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {
class Sprite;
class Texture2D;
struct HttpResponse;
}  // namespace engine

// The first scene: fetches the configuration file and preloads the lobby's and the store's textures,
// both at once; when both are done it replaces itself with the stage selection. Without a usable reply
// it shows the connection-error dialog, whose "try again" repeats the request. The scene and the layer
// carry tag 88 (GameApplication closes the game when it is sent to the background while this shows).
class CheckNetworkSceneLayer : public engine::Layer, public MConnectErrorDlgObserver {
public:
    static constexpr int kTexturesToLoad = 42;
    static constexpr int kDialogZOrder = 5;

    using SceneFactory = std::function<engine::RefPtr<engine::Scene>()>;
    using TextureCallback = std::function<void(engine::Texture2D*)>;
    // Starts one asynchronous texture load aimed at `target`; `done` runs on the game thread when it ends.
    using TextureLoader =
        std::function<void(const std::string& path, engine::Ref* target, TextureCallback done)>;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<CheckNetworkSceneLayer> create();

    // The scene the check hands over to (SelectLevelSceneLayer::scene() unless a test installs its own).
    // nullptr restores the default.
    static void setNextSceneFactory(SceneFactory factory);
    // How the 42 textures are loaded (TextureCache::addImageAsync unless a test steps them itself).
    // nullptr restores the default.
    static void setTextureLoader(TextureLoader loader);

    // The configuration request's time-outs in seconds: connecting (10 s) and the whole exchange, so that a
    // server that accepts and never answers cannot leave the player on the spinner.
    static void setRequestTimeouts(double connectSeconds, double totalSeconds);

    // The 42 textures, in loading order.
    static const std::vector<std::string>& texturePaths();
    // The pictures its building loads (its first frame's and its hidden dialog's), which a host may
    // have decoded while its window opens.
    static const std::vector<std::string>& buildPictures();
    static constexpr const char* kBackgroundPicture = "UI/loading.jpg";
    static constexpr const char* kSpinnerPicture = "UI/icon_loading_yellow.png";

    // The HTTP response handler (game thread).
    void repsonedCallBack(engine::Node* node, const engine::HttpResponse& response);
    // One texture load has finished (loaded or not).
    void onAsyncLoaded(engine::Texture2D* texture);
    void onTryAgainClick() override;
    void keyBackClicked() override;
    void onEnter() override;
    void onExit() override;

    int loadedTextureCount() const { return m_loadedCount; }
    bool isConfigReceived() const { return m_configReceived; }
    bool isTexturesLoaded() const { return m_texturesLoaded; }
    // How many configuration requests this layer has sent.
    int requestCount() const { return m_requests; }
    ConnectErrorDlgLayer* dialog() const { return m_dialog; }
    engine::Sprite* spinner() const { return m_spinner; }

    CheckNetworkSceneLayer() = default;

private:
    void build();
    void applySoundSettings();
    void startTextureLoads();
    void sendRequest();
    void onConfigFailed(const char* why);
    void goToStageSelectionIfReady();

    ConnectErrorDlgLayer* m_dialog = nullptr;
    engine::Sprite* m_spinner = nullptr;
    int m_loadedCount = 0;
    int m_requests = 0;
    bool m_configReceived = false;
    bool m_texturesLoaded = false;
    bool m_requestInFlight = false;
    bool m_leaving = false;
};
