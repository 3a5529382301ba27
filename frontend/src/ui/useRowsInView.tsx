import { useCallback, useLayoutEffect, useRef, useState, type RefCallback } from "react";
import { FIRST_ROWS } from "./useRowsInSlices";

/** A row's height before one has been drawn to measure: a holding's two lines. */
export const ROW_ESTIMATE_PX = 53;
/** Rows drawn beyond each edge of the page area, so a scroll or a Tab shows rows already drawn. */
export const OVERSCAN = 12;
// Ranges move in steps of this many rows, so a scroll draws again only now and then.
const STEP = 8;

export interface RowsInView {
  /** Goes on the table's body: its place on the page decides which rows are in view. */
  body: RefCallback<HTMLTableSectionElement>;
  from: number;
  to: number;
  /** Heights of the rows not drawn above and below those, kept by spacer rows. */
  above: number;
  below: number;
}

/**
 * The box a page scrolls in: the nearest ancestor that scrolls up and down, else the window.
 * A box that only scrolls sideways (a wide table's) computes as scrolling both ways, but
 * holds the table whole: it is passed over.
 */
function scrollerOf(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const y = getComputedStyle(p).overflowY;
    if ((y === "auto" || y === "scroll") && p.scrollHeight > p.clientHeight) return p;
  }
  return null;
}

/**
 * Which of a long table's `total` rows to draw: those in the page area's view and some either
 * side, with two spacer rows standing for the rest at their measured height. A list of
 * hundreds then costs a screenful to draw, and to leave. Where nothing is laid out (a
 * hidden window, a test without layout) every row is drawn.
 */
export function useRowsInView(total: number, firstRows = FIRST_ROWS): RowsInView {
  const [range, setRange] = useState(() => ({ from: 0, to: Math.min(total, firstRows), h: ROW_ESTIMATE_PX }));
  // The body is kept in a ref, not in state: a body put in state drew the whole table a second
  // time, in the commit that mounted it, before it was measured.
  const el = useRef<HTMLTableSectionElement | null>(null);
  const rowHeight = useRef<{ h: number; width: number } | null>(null);
  const totalRef = useRef(total);
  totalRef.current = total;

  const measure = useCallback(() => {
    const body = el.current;
    if (!body) return;
    // Looked up each time: a table that fitted when it was drawn scrolls once its rows grow.
    const scroller = scrollerOf(body);
    const view = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
    const box = body.getBoundingClientRect();
    const n = totalRef.current;
    if (view.bottom - view.top <= 0 || box.height <= 0) {
      setRange((r) => (r.from === 0 && r.to === n ? r : { from: 0, to: n, h: r.h }));
      return;
    }
    // The drawn rows' height (a row with a dividends line is taller), taken when the table is
    // first laid out and again when the window's width changes and rows may wrap, not on every
    // scroll: a height that moved with the rows in view would move the spacers, and with them
    // the rows, back and forth.
    let h = rowHeight.current?.width === window.innerWidth ? rowHeight.current.h : 0;
    if (!h) {
      let sum = 0;
      let rows = 0;
      for (const tr of body.rows) {
        if (tr.dataset.spacer !== undefined) continue;
        sum += tr.getBoundingClientRect().height;
        rows += 1;
      }
      h = rows && sum > 0 ? sum / rows : ROW_ESTIMATE_PX;
      if (rows) rowHeight.current = { h, width: window.innerWidth };
    }
    const first = Math.floor((view.top - box.top) / h) - OVERSCAN;
    const last = Math.ceil((view.bottom - box.top) / h) + OVERSCAN;
    const from = Math.min(n, Math.max(0, Math.floor(first / STEP) * STEP));
    const to = Math.min(n, Math.max(from, Math.ceil(last / STEP) * STEP));
    setRange((r) => (from === r.from && to === r.to && h === r.h ? r : { from, to, h }));
  }, []);

  // Measured as the body is put on the page, before the first paint (the page's own layout,
  // which the paint would need anyway), and again whenever the page scrolls (any box: scrolls
  // reach the document on their way down), the window changes size or something on the page
  // grows or shrinks and moves the table.
  const body = useCallback(
    (node: HTMLTableSectionElement | null) => {
      if (!node) return;
      el.current = node;
      measure();
      document.addEventListener("scroll", measure, { capture: true, passive: true });
      window.addEventListener("resize", measure);
      const resized = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
      resized?.observe(scrollerOf(node)?.firstElementChild ?? document.documentElement);
      return () => {
        if (el.current === node) el.current = null;
        document.removeEventListener("scroll", measure, { capture: true });
        window.removeEventListener("resize", measure);
        resized?.disconnect();
      };
    },
    [measure],
  );

  // A new count of rows: the range is worked out again before they are painted. The body's
  // mount has just been measured, so only a later count is.
  const measuredTotal = useRef(total);
  useLayoutEffect(() => {
    if (measuredTotal.current === total) return;
    measuredTotal.current = total;
    measure();
  }, [total, measure]);

  const from = Math.min(range.from, total);
  const to = Math.min(range.to, total);
  return { body, from, to, above: Math.round(from * range.h), below: Math.round((total - to) * range.h) };
}

/** Stands in a table's body for rows not drawn, at their height. */
export function SpacerRow({ height, columns }: { height: number; columns: number }) {
  if (height <= 0) return null;
  return (
    <tr data-spacer="" aria-hidden style={{ height }}>
      <td colSpan={columns} className="p-0" />
    </tr>
  );
}
