// A task in a task list, drawn from the node's own HTML form: a checkbox
// beside the task's text. One handler for the whole editor toggles a task
// when its checkbox is clicked. (A view object for every task, with its own
// listeners and hidden label, made a note full of tasks open markedly
// slower.)
import TaskItem from "@tiptap/extension-task-item";
import { mergeAttributes } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";

const isTaskCheckbox = (target: EventTarget | null): target is HTMLInputElement =>
  target instanceof HTMLInputElement && target.type === "checkbox" && target.closest("li[data-type='taskItem']") !== null;

// Sets the task whose checkbox this is to the box's state, as one edit.
function toggleTask(view: EditorView, checkbox: HTMLInputElement): void {
  const content = checkbox.closest("li")?.querySelector(":scope > div");
  if (!content) return;
  const $inside = view.state.doc.resolve(view.posAtDOM(content, 0));
  for (let depth = $inside.depth; depth > 0; depth--) {
    const node = $inside.node(depth);
    if (node.type.name !== "taskItem") continue;
    view.dispatch(view.state.tr.setNodeMarkup($inside.before(depth), undefined, { ...node.attrs, checked: checkbox.checked }));
    return;
  }
}

export const MarkdownTaskItem = TaskItem.extend({
  addNodeView: () => null as never,

  renderHTML({ node, HTMLAttributes }) {
    const label = `Task item checkbox for ${node.textContent || "empty task item"}`;
    return [
      "li",
      mergeAttributes(this.options.HTMLAttributes, HTMLAttributes, { "data-type": this.name }),
      [
        "label",
        { contenteditable: "false" },
        ["input", { type: "checkbox", checked: node.attrs.checked ? "checked" : null, "aria-label": label }],
        ["span"],
      ],
      ["div", 0],
    ];
  },

  addProseMirrorPlugins() {
    return [
      ...(this.parent?.() ?? []),
      new Plugin({
        key: new PluginKey("taskCheckboxes"),
        props: {
          handleDOMEvents: {
            // The click toggles the box without moving the caret.
            mousedown: (_view, event) => {
              if (!isTaskCheckbox(event.target)) return false;
              event.preventDefault();
              return true;
            },
            change: (view, event) => {
              if (!isTaskCheckbox(event.target)) return false;
              const checkbox = event.target;
              if (!view.editable) checkbox.checked = !checkbox.checked;
              else toggleTask(view, checkbox);
              return true;
            },
          },
        },
      }),
    ];
  },
});
