-- Sending the best score (or the medals alone) to the score server: under a name of the
-- player's choice, or under a score account with its password. The submission window starts
-- the request and closes the screen with "qualified" or "success" once the server has answered.
-- The caller sets gSubmitMedalsMode before opening the screen.
ReadFile("scripts/screenkit.lua")

GetLuaServerSubmitSetupVars(gSubmitMedalsMode == true)

local kErrorColor = Color(200, 64, 40)
local kLeft, kTop = 184, 112

local function Field(name, x, y, password)
  return Window { name = name .. "box", x = x, y = y, w = 376, h = 68,
    Bitmap { name = name .. "field", x = 0, y = 0, image = "backgrounds/panel_textfield" },
    TextEdit { name = name, x = 16, y = 8, w = 336, h = 44, length = 24, password = password,
               flags = kHAlignLeft + kVAlignCenter, font = { kBodyFont, 26, kInkColor } },
  }
end

-- Between the form and the waiting text; the submission window calls it with true.
function SwitchModes(submitting)
  EnableWindow("form", not submitting)
  EnableWindow("submitconnect", submitting)
  EnableWindow("submiterror", false)
  EnableWindow("submiterrorok", false)
end

local function Send()
  SubmitToServer(GetLabel("nameedit"), GetLabel("accountedit"), GetLabel("passedit"),
                 GetButtonToggleState("remember"), gMedalsMode)
end

local what = "submit_score"
if gMedalsMode then
  what = "submit_medals"
end

MakeDialog {
  name = "submitscore",
  -- The high-score screen stays in sight, dimmed, behind the panel.
  ColorFadeWindow { name = "veil", x = 0, y = 0, w = kScreenWidth, h = kScreenHeight, fadeTime = 150,
                    color = Color(40, 24, 12, 110) },
  Panel { kind = "dialog", name = "panel", x = kLeft - 8, y = kTop - 4,
    SubmitWindow { name = "submitwindow", x = 8, y = 4, w = 640, h = 480,
      Label { name = "title", label = "submit_title", x = 0, y = 28, w = 640, h = 50, size = 36, title = true },
      Window { name = "form", x = 0, y = 0, w = 640, h = 480,
        Label { name = "what", label = what, x = 40, y = 80, w = 560, h = 34, size = 22 },
        Label { name = "namelabel", label = "submit_name", x = 40, y = 122, w = 560, h = 30, size = 22, title = true,
                flags = kHAlignLeft + kVAlignCenter },
        Field("nameedit", 40, 152, false),
        Label { name = "accountlabel", label = "submit_account", x = 40, y = 224, w = 560, h = 30, size = 22,
                title = true, flags = kHAlignLeft + kVAlignCenter },
        Field("accountedit", 40, 254, false),
        Field("passedit", 40, 322, true),
        Label { name = "passlabel", label = "submit_password", x = 424, y = 330, w = 180, h = 44, size = 20,
                flags = kHAlignLeft + kVAlignCenter },
        CheckBox { name = "remember", label = "submit_remember", x = 420, y = 262, labelwidth = 170, size = 18,
                   on = gRemember },
        TextButton { name = "submittoserver", label = "submit_send", kind = "green", x = 80, y = 394,
                     default = true, command = Send },
        TextButton { name = "cancel", label = "cancel", kind = "medium", x = 330, y = 394, cancel = true,
                     command = function() CloseWindow("cancel") end },
      },
      Label { name = "submitconnect", label = "submit_connecting", x = 40, y = 180, w = 560, h = 80, size = 28,
              title = true },
      Label { name = "submiterror", label = "#", x = 40, y = 130, w = 560, h = 160, size = 24, color = kErrorColor },
      TextButton { name = "submiterrorok", label = "ok", kind = "green", x = 202, y = 394,
                   command = function() SwitchModes(false) end },
    },
  },
}
SetLabel("nameedit", gNameEdit)
SetLabel("accountedit", gAccountEdit)
if gMedalsMode then
  SetLabel("what", GetString("submit_medals"))
else
  SetLabel("what", GetString("submit_score", tostring(gEligibleScore)))
end
SwitchModes(false)
EnableWindow("submittoserver", gNameEdit ~= "" or gAccountEdit ~= "")
SetFocus("nameedit")
