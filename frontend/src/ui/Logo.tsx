import markUrl from "./assets/bv-mark.png";
import markWhiteUrl from "./assets/bv-mark-white.png";
import { cx } from "./controls";

/**
 * The mark and the wordmark "Brisvale". The reverse tone is for dark
 * panels; "auto" swaps to the white mark in the dark theme.
 */
export function Logo({
  tone = "auto",
  height = 22,
  wordmark = true,
  className,
}: {
  tone?: "auto" | "reverse";
  height?: number;
  wordmark?: boolean;
  className?: string;
}) {
  const mark = (src: string, cls?: string) => (
    <img src={src} alt="" aria-hidden draggable={false} className={cls} style={{ height, width: height }} />
  );
  return (
    <span
      role="img"
      aria-label="Brisvale"
      className={cx("inline-flex items-center", className)}
      style={{ gap: Math.round(0.42 * height) }}
    >
      {tone === "reverse" ? (
        mark(markWhiteUrl)
      ) : (
        <>
          {mark(markUrl, "dark:hidden")}
          {mark(markWhiteUrl, "hidden dark:block")}
        </>
      )}
      {wordmark && (
        <span
          aria-hidden
          className={cx("font-semibold tracking-tight", tone === "reverse" ? "text-side-ink" : "text-ink")}
          style={{ fontSize: Math.round(0.82 * height), lineHeight: 1 }}
        >
          Brisvale
        </span>
      )}
    </span>
  );
}
