#pragma once

// Told by a carousel of covers which cover came to rest in the centre and which centre cover was tapped.
class CoverFlowDelegate {
public:
    virtual void onCoverSeleted(int index) = 0;
    virtual void onCoverTapped(int index) = 0;

protected:
    ~CoverFlowDelegate() = default;
};
