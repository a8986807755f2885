#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace engine {
class Menu;
class Sprite;
}  // namespace engine

// Told when the player asks to repeat the failed configuration request.
class MConnectErrorDlgObserver {
public:
    virtual void onTryAgainClick() = 0;

protected:
    ~MConnectErrorDlgObserver() = default;
};

// "Please connect to the internet and try again": a modal box with one try-again button. Built hidden;
// while shown it takes every touch (priority -129, swallowed) and lets only its own menu react.
class ConnectErrorDlgLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    // The pictures it is built of.
    static constexpr const char* kBoxPicture = "UI/dlg_bg.png";
    static constexpr const char* kHeaderPicture = "UI/header_connection_error.png";
    static constexpr const char* kTryAgainPicture = "UI/btn_tryagain.png";

    // `observer` is not owned and must outlive the dialog (its owner is the dialog's parent).
    static engine::RefPtr<ConnectErrorDlgLayer> create(MConnectErrorDlgObserver* observer);
    explicit ConnectErrorDlgLayer(MConnectErrorDlgObserver* observer);

    void showDlg();
    void closeDlg();
    void menuTryAgainCallback();

    bool isShowing() const { return isVisible(); }
    engine::Sprite* box() const { return m_box; }
    engine::Menu* menu() const { return m_menu; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

private:
    void build();

    MConnectErrorDlgObserver* m_pObserver;
    engine::Sprite* m_box = nullptr;
    engine::Menu* m_menu = nullptr;
    // Whether the menu claimed the touch now in progress (only then it gets the rest of it).
    bool m_menuTracking = false;
};
