/*
 * Both logon routes end in sendLogOn, which stores the pair in the main controller before asking
 * it to send. Without a controller it returns, yet a newly typed pair has already been saved.
 */
#include "scenes/entry/login.h"

#include "app/game_main.h"
#include "app/saved_login.h"
#include "engine/base/log.h"

void sendLogOn(const std::string& id, const std::string& password) {
    if (g_GameMain == nullptr) {
        return;
    }
    engine::log("LogIn : %s", id.c_str());
    g_GameMain->m_LoginID = id;
    g_GameMain->m_LoginPassword = password;
    g_GameMain->Send_LogIn();
}

void CLogIn::ConnectServer() {
    const SavedLogin saved = readSavedLogin("");
    sendLogOn(saved.id, saved.password);
}

void CLogIn::ConnectServer(const std::string& id, const std::string& password) {
    saveLogin(id, password);
    sendLogOn(id, password);
}
