#pragma once
// What the main controller tells the shop (popup 5) when the user record changes: the avatar,
// the cash and the money it shows. The shop implements it; the main controller finds it by
// popup id and never creates it for this.

class CShopView {
public:
    virtual ~CShopView() = default;
    virtual void updateAvatarImage() = 0;
    virtual void updateCash() = 0;
    virtual void UpdateMoney() = 0;
};
