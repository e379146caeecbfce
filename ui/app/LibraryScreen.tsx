// The library screen: the sidebar below the error line. Failures of listing,
// creating and deleting from this screen show here, where the user is.
import { LibraryView, type LibraryViewProps } from "../library/LibraryView";

export interface LibraryScreenProps extends LibraryViewProps {
  errorMessage: string | null;
}

export function LibraryScreen({ errorMessage, ...view }: LibraryScreenProps) {
  return (
    <div className="panel-body">
      {errorMessage && (
        <div className="inline-message error" role="alert">
          {errorMessage}
        </div>
      )}
      <LibraryView {...view} />
    </div>
  );
}
