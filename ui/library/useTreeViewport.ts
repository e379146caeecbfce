import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { ESTIMATED_ROW_METRICS, type RowMetrics } from "./treeWindow";

export interface TreeViewport {
  // The visible part of the scroll area, relative to the tree's top edge.
  top: number;
  height: number;
}

function verticalMargins(style: CSSStyleDeclaration): number {
  return (parseFloat(style.marginTop) || 0) + (parseFloat(style.marginBottom) || 0);
}

function outerHeight(element: Element): number {
  return element.getBoundingClientRect().height + verticalMargins(getComputedStyle(element));
}

function boxExtra(element: Element): number {
  const style = getComputedStyle(element);
  return (
    verticalMargins(style) +
    (parseFloat(style.paddingTop) || 0) +
    (parseFloat(style.paddingBottom) || 0) +
    (parseFloat(style.borderTopWidth) || 0) +
    (parseFloat(style.borderBottomWidth) || 0)
  );
}

const differs = (a: number, b: number) => Math.abs(a - b) > 0.5;

// Tracks which part of the tree the scroll area shows and how tall drawn rows
// really are. The section is the scroll area; the tree sits inside it below
// the header and the search row. The tree's layout is built from the
// measured heights, so the view hands it back afterwards through
// useTreeMeasuring, which measures again whenever it changes.
export function useTreeViewport() {
  const sectionRef = useRef<HTMLElement>(null);
  const treeRef = useRef<HTMLDivElement>(null);
  // Until the engine has laid the section out, guess a window-sized view.
  const [viewport, setViewport] = useState<TreeViewport>(() => ({
    top: 0,
    height: typeof window === "undefined" ? 800 : window.innerHeight || 800,
  }));
  const [metrics, setMetrics] = useState<RowMetrics>(ESTIMATED_ROW_METRICS);

  const measureViewport = useCallback(() => {
    const section = sectionRef.current;
    if (!section) return;
    const tree = treeRef.current;
    const treeTop = tree
      ? tree.getBoundingClientRect().top - section.getBoundingClientRect().top + section.scrollTop
      : 0;
    const next = { top: section.scrollTop - treeTop, height: section.clientHeight };
    setViewport((previous) =>
      differs(previous.top, next.top) || differs(previous.height, next.height) ? next : previous,
    );
  }, []);

  const measureRows = useCallback(() => {
    const tree = treeRef.current;
    if (!tree) return;
    const noteRow = tree.querySelector(".lib-note-row");
    const folderRow = tree.querySelector(".lib-folder-row");
    const children = tree.querySelector(".lib-folder-children");
    setMetrics((previous) => {
      const next = { ...previous };
      if (noteRow) next.noteRow = outerHeight(noteRow) || previous.noteRow;
      if (folderRow) next.folderRow = outerHeight(folderRow) || previous.folderRow;
      if (children) next.childrenExtra = boxExtra(children);
      const changed =
        differs(next.noteRow, previous.noteRow) ||
        differs(next.folderRow, previous.folderRow) ||
        differs(next.childrenExtra, previous.childrenExtra);
      return changed ? next : previous;
    });
  }, []);

  return { sectionRef, treeRef, viewport, metrics, measureViewport, measureRows };
}

export function useTreeMeasuring(
  { sectionRef, measureViewport, measureRows }: ReturnType<typeof useTreeViewport>,
  isWindowing: boolean,
  layout: unknown,
) {
  useLayoutEffect(() => {
    if (!isWindowing) return;
    measureViewport();
    measureRows();
  }, [isWindowing, layout, measureViewport, measureRows]);

  useEffect(() => {
    const section = sectionRef.current;
    if (!isWindowing || !section) return;
    section.addEventListener("scroll", measureViewport, { passive: true });
    window.addEventListener("resize", measureViewport);
    return () => {
      section.removeEventListener("scroll", measureViewport);
      window.removeEventListener("resize", measureViewport);
    };
  }, [isWindowing, sectionRef, measureViewport]);
}
