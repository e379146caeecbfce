// What each screenshot shows, as steps any driver can follow: wait for an
// element, click one, type into one, hover one, scroll one into view.

const NOTES_BUTTON = 'button[aria-label="Notes"]';
const SETTINGS_BUTTON = 'button[aria-label="Open settings"]';

export const SCENES = [
  { name: "onboarding", hasNotebook: false, steps: [["wait", ".onboarding-state"]] },
  { name: "daily", steps: [["wait", ".tiptap-content h2"]] },
  {
    name: "library",
    steps: [["wait", ".tiptap-content"], ["click", NOTES_BUTTON], ["wait", ".lib-note-row"], ["hover", ".lib-folder-row"]],
  },
  {
    name: "library-note",
    steps: [["click", NOTES_BUTTON], ["wait", ".lib-note-item"], ["click", ".lib-note-item"], ["wait", ".tiptap-content h1"]],
  },
  { name: "settings", steps: [["wait", ".tiptap-content"], ["click", SETTINGS_BUTTON], ["wait", ".field-status"]] },
  {
    name: "settings-typography",
    steps: [
      ["click", SETTINGS_BUTTON],
      ["click", ".settings-subsection-trigger"],
      ["click", ".shortcut-record-button"],
      ["scroll", ".settings-subsection"],
    ],
  },
  {
    name: "composer",
    steps: [["click", NOTES_BUTTON], ["click", ".lib-action-button"], ["fill", "#new-item-name", "Trip to Lisbon"]],
  },
  {
    name: "delete-dialog",
    steps: [["click", NOTES_BUTTON], ["wait", ".lib-folder-action-delete"], ["click", ".lib-folder-action-delete"], ["wait", ".composer-modal-delete"]],
  },
];

export const THEMES = ["light", "dark"];
